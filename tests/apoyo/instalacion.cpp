/*
 * Builds the installation that the tests run in: a temporary root folder, a fixed clock, a filled
 * common area, and replacements that record errors and messages instead of showing them. Programs
 * are called by name through llamar_con with a list of pointers, so a test can spy on one, replace
 * it or make chosen calls fail. The readers fetch files, spool jobs and text copies back as plain
 * values to compare. Changing a setting resets the programs and the connection, so settings come
 * before spies and faults.
 */
#include "tests/apoyo/instalacion.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "plataforma/ajustes.h"
#include "plataforma/caracteres.h"
#include "plataforma/estructura.h"
#include "plataforma/gestor/gestor.h"
#include "plataforma/ruta.h"
#include "tests/apoyo/disco_pequeno.h"

namespace zun {
namespace {

// Number of extra areas that a program takes between the record and the return code; a name that
// is not listed takes none. Names must be in capitals.
std::size_t areas_de(const std::string& programa) {
  static const std::map<std::string, std::size_t> areas{
      {"OZUNA03", 1},  {"OZUNA12", 1},  {"OZUNA10", 3},  {"OPREA03", 1},  {"SCONA05", 1},
      {"SCONA54", 1},  {"SCONA118", 1}, {"SCONA148", 1}, {"SCONA149", 1}, {"OCLIA01", 12},
      {"OCLIA18", 4},  {"OCLIA61", 3},  {"FCTTA01", 2},  {"FCTTA03", 11}, {"FCTTA04", 1},
      {"OPERA01", 2},  {"FCONA06", 1},  {"FCONA15", 1},  {"OAHOA01", 1},  {"OAHOA02", 6},
      {"OAHOA110", 6}, {"OAHOA50", 1},  {"FCONA0V", 7}};
  return areas.contains(programa) ? areas.at(programa) : 0;
}

/// Counts the calls that match, and tells which of them are to fail.
class Averia {
 public:
  Averia(int tras, int veces) : tras_(tras), veces_(veces) {}
  // Lets `tras` calls pass and then fails `veces` of them, or all the rest if that is negative.
  // With 1 and 2, call 1 passes, calls 2 and 3 fail, and call 4 passes again. The second half
  // reads tras_ after the decrement, so it must stay on the right.
  bool toca() { return tras_-- <= 0 && (veces_ < 0 || -tras_ <= veces_); }

 private:
  int tras_;
  int veces_;
};

}  // namespace

std::ostream& operator<<(std::ostream& salida, Importe importe) {
  return importe.es_valido() ? salida << *importe.centimos() << " cents" : salida << "invalid";
}

std::ostream& operator<<(std::ostream& salida, Estado estado) {
  return salida << "status " << numero_de(estado);
}

// Columns count from 0, and a later text overwrites an earlier one: {0, "A"} and {4, "B"} give "A
// B". A column beyond 300 throws.
std::string en_columnas(std::initializer_list<std::pair<std::size_t, std::string_view>> textos) {
  std::string linea(300, ' ');
  for (const auto& [columna, texto] : textos) linea.replace(columna, texto.size(), texto);
  return std::string(sin_blancos_finales(linea));
}

Instalacion::Instalacion() {
  std::string plantilla = testing::TempDir() + "zundaliveras-XXXXXX";
  raiz_ = mkdtemp(plantilla.data());
  // Also installs the replacements for errors and messages, through reiniciar.
  ajustar("ZUNDALIVERAS_RAIZ", raiz_);
  fijar_reloj(kAhora);

  area_.cod_oficina = "00000001";
  area_.cod_agencia = "0001";
  area_.fecha_proceso = "20260305";
  area_.modo_practica = "1";
  area_.cod_usuario = "00000042";
  area_.num_terminal = "00000007";
  area_.cabecera_institucion = {"COOPERATIVA LA COLMENA", "OFICINA PRINCIPAL"};
  area_.nombre_empresa = "COOPERATIVA LA COLMENA";
  area_.titulo_opcion = "Prueba";
  area_.unidad_textos = "C";
  area_.formato_angosto = 1;
  area_.lineas_angosto = 60;
  area_.formato_ancho = 2;
  area_.lineas_ancho = 48;
  area_.ancho_limite = 132;
  area_.cod_moneda_nacional = "S/.";
  area_.descripcion_moneda_nacional = "SOLES";
  area_.switch_diario = "2";
  area_.id_sesion = "SESION-0001";
  area_.limpiar_cancelacion();
}

Instalacion::~Instalacion() {
  reiniciar_programas();
  // The files must be let go before their folder is removed below.
  gestor::desconectar();
  fijar_reloj(std::nullopt);
  for (const char* variable : variables_) unsetenv(variable);
  std::filesystem::remove_all(raiz_);
}

void Instalacion::reiniciar() {
  reiniciar_programas();
  gestor::desconectar();
  releer_ajustes();
  sustituir("SCONR31", [this](Argumentos argumentos) {
    // The status arrives as digits or as a 16-bit binary number. Two bytes that are both digits
    // mean the first; a binary status would have to be at least 12,336 to look like that.
    const bool en_digitos = leer_digitos(argumento<Texto<2>>(argumentos, 3)).has_value();
    const auto estado = en_digitos ? *argumento<CodRetorno>(argumentos, 3).valor()
                                   : argumento<Binario16>(argumentos, 3).valor();
    errores_.push_back(unir(argumento<Texto<8>>(argumentos, 1).recortado(), " ",
                            std::to_string(argumento<Binario16>(argumentos, 2).valor()), " ",
                            std::to_string(estado)));
    return 1;
  });
  sustituir("SCONR53", [this](Argumentos argumentos) {
    mensajes_.push_back(static_cast<int>(*argumento<AreaComun>(argumentos, 0).num_mensaje.valor()));
    return 0;
  });
}

std::string Instalacion::instalar_en(DiscoPequeno& disco) {
  const std::filesystem::path carpeta = raiz_ / "disco";
  std::string motivo = disco.montar(carpeta, 4 << 20);
  // From here on the programs work below the mounted folder, while raiz_ still names the folder
  // above it.
  if (motivo.empty()) ajustar("ZUNDALIVERAS_RAIZ", carpeta);
  return motivo;
}

void Instalacion::ajustar(const char* variable, const std::string& valor) {
  setenv(variable, valor.c_str(), 1);
  // Keeps the pointer, not a copy, so the name must outlive the fixture, as a literal does.
  variables_.push_back(variable);
  reiniciar();
}

Estado Instalacion::acceder(std::string_view programa, Operacion operacion, void* registro,
                            int llave, Modo modo) {
  CodFuncion funcion = numero_de(operacion);
  // A code that no success gives, so that a program which leaves it untouched does not pass for
  // one that worked.
  CodRetorno retorno = 9'999'999;
  NumLlave num_llave = llave;
  IndAcceso acceso = numero_de(modo);
  Texto<132> area_llave;
  std::vector<void*> argumentos{&area_, &funcion, registro};
  // The extra areas all point to the same buffer. OCLIA01, with 12, is called with 18 arguments;
  // the return code is third from the end whatever the number.
  argumentos.insert(argumentos.end(), areas_de(en_mayusculas(programa)), &area_llave);
  argumentos.insert(argumentos.end(), {&retorno, &num_llave, &acceso});
  llamar_con(programa, argumentos);
  return estado_en(retorno);
}

std::vector<std::string> Instalacion::leer_ruta(std::string_view ruta) {
  std::vector<std::string> registros;
  // Room for the longest record that a length of two bytes can ask for.
  std::string datos(32767, ' ');
  std::string llave(256, ' ');
  BloquePosicion bloque;
  const Btrv btrv = Btrv::de_indexados();
  btrv.operar_en_ruta(Operacion::kAbrir, bloque, datos.data(), 0, ruta, numero_de(Modo::kLectura));
  for (Binario16 operacion = numero_de(Operacion::kLeerPrimero);;
       operacion = numero_de(Operacion::kLeerSiguiente)) {
    Binario16 estado;
    // Goes in as the room available and comes back as the record's length, so it is set anew for
    // each read.
    Binario16 longitud = datos.size();
    llamar("_INDEXADOS", operacion, estado, bloque, datos.data(), longitud, llave.data(),
           Binario16{});
    // Ends at the end of the file and at any other status too, so a file that cannot be read gives
    // an empty list.
    if (estado.valor() != 0) break;
    if (datos.starts_with(std::string(48, '9'))) continue;
    registros.push_back(datos.substr(0, static_cast<std::size_t>(longitud.valor())));
  }
  btrv.operar_en_ruta(Operacion::kCerrar, bloque, datos.data(), 0, ruta);
  return registros;
}

std::string Instalacion::ruta_de(std::string_view programa) {
  // Accepts names in small letters or padded with blanks. OZUNA02 is found in DATOS, SPOLA01 in
  // SPOOL and FCTTA01 in SUITE.
  const std::string nombre = en_mayusculas(sin_blancos_finales(programa));
  if (nombre.starts_with("SPOLA")) return unir(R"(C:\ZOLM\SPOOL\)", nombre, ".DAT");
  const bool propio = nombre.starts_with("OZUNA") || nombre.starts_with("OPREA");
  return unir(propio ? R"(C:\ZOLM\DATOS\)" : R"(C:\SUITE\)", nombre, ".DAT");
}

std::string Instalacion::en_estacion(std::string_view ruta, int estacion) {
  // Replaces the extension: SPOLA01.DAT at station 7 becomes SPOLA01.7. A path without a dot just
  // gains one.
  return unir(ruta.substr(0, ruta.rfind('.')), ".", std::to_string(estacion));
}

void Instalacion::activar_diario() {
  area_.switch_diario = "1";
  area_.ruta_diario = R"(C:\ZOLM\DIARIO.DAT)";
  area_.longitud_diario = sizeof(RegDiarioIntegra);
  const Estructura estructura{sizeof(RegDiarioIntegra), {llave_unica({{1, sizeof(LlaveDiario)}})}};
  ASSERT_EQ(Btrv{}.crear(area_.ruta_diario, estructura.codificar()), Estado::kCorrecto);
}

std::vector<RegDiarioIntegra> Instalacion::diario() const {
  return como<RegDiarioIntegra>(leer_ruta(area_.ruta_diario));
}

std::vector<std::string> Instalacion::resumen_del_diario() const {
  std::vector<std::string> resumen;
  for (const RegDiarioIntegra& entrada : diario()) {
    const LlaveDiario& llave = entrada.llave;
    resumen.push_back(unir(llave.modulo_diario.recortado(), " ", llave.accion_diario, " ",
                           llave.programa_diario.recortado()));
  }
  return resumen;
}

std::vector<RegCabeceraSpool> Instalacion::trabajos() {
  auto cabeceras = todos<RegCabeceraSpool>("SPOLA01");
  // Records with job number zero are the control records, not jobs.
  std::erase_if(cabeceras, [](const auto& c) { return c.llave.num_trabajo_spool.es_cero(); });
  return cabeceras;
}

std::vector<std::string> Instalacion::listado() {
  std::vector<std::string> lineas;
  const auto cabeceras = trabajos();
  if (cabeceras.empty()) return {"(no job)"};
  // Takes the job with the highest key, which is the newest as long as the numbers rise. No lines
  // at all means a job without any, unlike "(no job)".
  for (const auto& linea : como<RegLineaSpool>(leer_ruta(cabeceras.back().ruta_lineas))) {
    lineas.push_back(unir(linea.control, "|", linea.texto.recortado()));
  }
  return lineas;
}

std::string Instalacion::copia_de_texto() {
  const auto copias = todos<RegRutaTextoSpool>("SPOLA03");
  if (copias.empty()) return "(no job)";
  // The spool keeps only the start of a long path.
  const std::filesystem::path inicio = Ruta::de(copias.back().ruta_texto).value().en_disco();
  for (const auto& archivo : std::filesystem::directory_iterator(inicio.parent_path())) {
    if (!archivo.path().native().starts_with(inicio.native())) continue;
    return (std::ostringstream{} << std::ifstream(archivo.path()).rdbuf()).str();
  }
  return "(no text copy)";
}

std::string Instalacion::leer_texto(std::string_view ruta) {
  // A file that is missing gives an empty text, just as an empty file does.
  return (std::ostringstream{} << std::ifstream(Ruta::de(ruta).value().en_disco()).rdbuf()).str();
}

void Instalacion::escribir_texto(std::string_view ruta, std::string_view contenido) {
  const std::filesystem::path lugar = Ruta::de(ruta).value().en_disco();
  std::filesystem::create_directories(lugar.parent_path());
  std::ofstream(lugar) << contenido;
}

void Instalacion::espiar(const std::string& programa, std::function<void(Argumentos)> espia) {
  sustituir(programa, [programa, espia = std::move(espia)](Argumentos argumentos) {
    // The spy sees the arguments before the program has changed them. The call that follows
    // reaches the program itself, not this replacement again.
    espia(argumentos);
    return llamar_con(programa, argumentos);
  });
}

void Instalacion::fallar(const std::string& programa, Operacion operacion, Estado estado, int tras,
                         int veces) {
  sustituir(programa, [=, averia = Averia{tras, veces}](Argumentos argumentos) mutable {
    // The function is compared first, so that other operations do not use up the count.
    if (argumento<CodFuncion>(argumentos, 1).valor() != numero_de(operacion) || !averia.toca()) {
      return llamar_con(programa, argumentos);
    }
    // The failed call does not reach the program; its answer goes where acceder places the return
    // code.
    argumento<CodRetorno>(argumentos, argumentos.size() - 3) = numero_de(estado);
    return 0;
  });
}

void Instalacion::fallar_btrv(const std::string& ruta, Operacion operacion, Estado estado, int tras,
                              int veces) {
  sustituir("_BTRV", [=, averia = Averia{tras, veces},
                      bloques = std::set<void*>{}](Argumentos argumentos) mutable {
    const auto pedida = static_cast<Operacion>(argumento<Binario16>(argumentos, 0).valor());
    if (pedida == Operacion::kAbrir || pedida == Operacion::kCrear) {
      // Later operations carry the position block but no path, so the block is what ties them to a
      // file. It is forgotten first because the same block may be opened again on another file.
      // Files opened before the fault was set are not known here.
      bloques.erase(argumentos[2]);
      const std::string abierta = en_mayusculas(static_cast<const char*>(argumentos[5]));
      if (abierta.find(ruta) != std::string::npos) bloques.insert(argumentos[2]);
    }
    // An empty `ruta` matches whatever file is used. Otherwise it must be in capitals, since the
    // opened path is compared that way.
    const bool coincide = pedida == operacion && (ruta.empty() || bloques.contains(argumentos[2]));
    if (!coincide || !averia.toca()) return llamar_con("_BTRV", argumentos);
    argumento<Binario16>(argumentos, 1) = numero_de(estado);
    return 0;
  });
}

}  // namespace zun
