/* A library of the suite, for the test of library location. */
__attribute__((visibility("default"))) int AJENO01(const char* origen, char* destino) {
  *destino = *origen;
  return 7;
}
