/*
 * Sets up the session that the library's programs share and calls them by name with arguments by
 * reference. Record files go through `acceder`, and raw file operations through `btrv`; both
 * return a status that their callers check. Messages shown by the programs are counted on the way,
 * and `comprobar` turns a message or a cancellation into an exception.
 */
#include "ejemplo/frente.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "COPYS/diario.h"

namespace zun::ejemplo {
namespace {

// Both are global to the process: every `Frente` refers to this same area, and the message count
// has to be reachable from a plain callback.
AreaComun area_comun;
int avisos = 0;

/// Stands in for a message program: counts the message, and lets the built-in one show it.
int contar_aviso(void* nombre, int cuantos, void** argumentos) {
  ++avisos;
  return zun_llamar(static_cast<const char*>(nombre), cuantos, argumentos);
}

}  // namespace

std::filesystem::path carpeta_nueva(const std::filesystem::path& padre,
                                    const std::string& prefijo) {
  std::filesystem::create_directories(padre);
  // `mkdtemp` overwrites the six X's in this string, which then holds the real name.
  std::string carpeta = padre / (prefijo + "-XXXXXX");
  Frente::exigir(mkdtemp(carpeta.data()) != nullptr, "making a folder in " + padre.string());
  return carpeta;
}

Frente::Frente(const std::filesystem::path& raiz) : area_(area_comun) {
  setenv("ZUNDALIVERAS_RAIZ", raiz.c_str(), 1);
  for (const char* nombre : {"SCONR31", "SCONR53"}) {
    // The name itself is the callback's context, so that `contar_aviso` knows which program to
    // pass the call on to. Being a literal, it stays valid for the whole process.
    zun_sustituir(nombre, contar_aviso, const_cast<char*>(nombre));
  }
  // The process id keeps apart the sessions of processes that run at the same time.
  area_.id_sesion = "SESION-" + std::to_string(getpid());
  area_.cod_agencia = "0001";
  area_.cod_usuario = 42;
  area_.num_terminal = 7;
  area_.fecha_proceso = "20260305";
  area_.modo_practica = "1";
  area_.cabecera_institucion = {"COOPERATIVA LA COLMENA", "OFICINA PRINCIPAL"};
  area_.nombre_empresa = "COOPERATIVA LA COLMENA";
  area_.num_ruc = "20123456789";
  area_.cod_moneda_nacional = "S/.";
  area_.descripcion_moneda_nacional = "SOLES";
  area_.unidad_textos = "C";
  area_.ancho_limite = 132;
  area_.lineas_angosto = area_.lineas_ancho = 60;
  area_.switch_diario = "1";
  area_.ruta_diario = R"(C:\ZOLM\DIARIO.DAT)";
  area_.longitud_diario = sizeof(RegDiarioIntegra);
  area_.limpiar_cancelacion();
}

Estado Frente::acceder(const char* programa, std::size_t areas, Operacion operacion,
                       void* registro) {
  CodFuncion funcion = numero_de(operacion);
  // Starts as a failure, so a program that never sets it is not taken for a success.
  CodRetorno retorno = numero_de(Estado::kErrorDeDisco);
  NumLlave llave;
  IndAcceso modo;
  Texto<132> area_llave;
  std::vector<void*> argumentos{&area_, &funcion, registro};
  // Arguments go by position: with 2 key areas there are 3 + 2 + 3 = 8. The key areas all point to
  // one buffer, which is not read here.
  argumentos.insert(argumentos.end(), areas, &area_llave);
  argumentos.insert(argumentos.end(), {&retorno, &llave, &modo});
  zun_llamar(programa, static_cast<int>(argumentos.size()), argumentos.data());
  return estado_en(retorno);
}

void Frente::transaccion(Operacion operacion) {
  std::string sin_datos;
  exigir(correcto(btrv(operacion, sin_datos, "")), "a transaction");
}

void Frente::crear_archivo(const std::string& ruta, std::size_t longitud,
                           std::size_t longitud_llave) {
  // Record length, page size and number of keys; then the key's position and length.
  const std::array<Binario16, 16> palabras{longitud, 4096, 1, 0, 0, 0, 0, 0, 1, longitud_llave};
  std::string bufer(bytes_de(palabras));
  exigir(correcto(btrv(Operacion::kCrear, bufer, ruta)), "creating " + ruta);
}

void Frente::crear_diario() {
  crear_archivo(std::string(area_.ruta_diario), sizeof(RegDiarioIntegra), sizeof(LlaveDiario));
}

std::vector<std::string> Frente::leer_archivo(const std::string& ruta, std::size_t longitud) {
  std::vector<std::string> registros;
  std::string registro(longitud, ' ');
  exigir(correcto(btrv(Operacion::kAbrir, registro, ruta)), "opening " + ruta);
  Estado estado = btrv(Operacion::kLeerPrimero, registro, registro);
  for (; correcto(estado); estado = btrv(Operacion::kLeerSiguiente, registro, registro)) {
    registros.push_back(registro);
  }
  btrv(Operacion::kCerrar, registro, ruta);
  // `estado` still holds the result of the last read, as that of the close is not kept. Only the
  // end of the file counts as a full reading; any other status throws, after the file is closed.
  exigir(estado == Estado::kFinDeArchivo, "reading " + ruta);
  return registros;
}

void Frente::comprobar(const std::string& paso) {
  // Taking the count also sets it to 0, so the next step answers only for its own messages.
  exigir(!area_.cancelado() && std::exchange(avisos, 0) == 0, paso);
}

void Frente::exigir(bool condicion, const std::string& paso) {
  if (!condicion) throw std::runtime_error("failed: " + paso);
}

// `llave` is a copy, so a key written back does not reach the caller, who may pass the same string
// as data and key. An empty string still gives a valid `[0]`, its terminator. The one position
// block means one open file at a time.
Estado Frente::btrv(Operacion operacion, std::string& datos, std::string llave) {
  Binario16 estado = numero_de(Estado::kErrorDeDisco);
  llamar_por_nombre("_BTRV", Binario16{numero_de(operacion)}, estado, bloque_, datos[0],
                    Binario16{datos.size()}, llave[0], Binario16{0});
  return static_cast<Estado>(estado.valor());
}

}  // namespace zun::ejemplo
