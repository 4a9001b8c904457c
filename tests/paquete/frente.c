/* The smallest front end: it looks for an account in a new installation, and finds none. */
#include <string.h>
#include <zundaliveras.h>

static char area_comun[250542], cuenta[76];

int main(void) {
  char funcion[] = "00005", retorno[] = "9999999", llave[] = "0000", acceso[] = "000";
  memset(area_comun, ' ', sizeof area_comun);
  OZUNA02(area_comun, funcion, cuenta, retorno, llave, acceso);
  return strcmp(retorno, "0000004") != 0;
}
