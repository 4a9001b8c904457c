#include "COPYS/proceso800.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

#include "COPYS/servicios.h"
#include "plataforma/al_salir.h"
#include "plataforma/reloj.h"
#include "plataforma/ruta.h"

namespace zun {
namespace {

/// The name of a text copy: the start of the title, made fit for a file, then the date and time.
std::string nombre_archivo_texto(const Texto<100>& titulo, const Instante& instante) {
  constexpr std::size_t kParteUnida = 42;
  std::string nombre = unir(titulo.primeros(61), "   ");
  std::ranges::replace_if(nombre, std::not_fn(cabe_en_un_nombre), '_');
  for (std::size_t i = 0; i < kParteUnida; ++i) {
    const bool entre_palabras = nombre[i] == ' ' && nombre[i + 1] != ' ' && nombre[i + 2] != ' ';
    if (entre_palabras || nombre[i] == '.') nombre[i] = '_';
  }
  nombre.resize(nombre.find("   "));
  const auto& [fecha, hora] = instante;
  return unir(nombre, "_", fecha.dia(), "_", fecha.mes(), "_", fecha.anio(), "_", hora.horas(), "_",
              hora.minutos(), "_", hora.segundos(), "_", hora.centesimas());
}

/// A job's lines lie beside SPOLA01, under its number and environment.
std::optional<std::string> nombre_archivo_spool(std::string_view spola01,
                                                const LlaveTrabajoSpool& trabajo) {
  constexpr std::size_t kCarpetaMaxima = 29;
  const std::size_t carpeta = spola01.find("SPOLA01.DAT");
  if (carpeta > kCarpetaMaxima) return std::nullopt;
  return unir(spola01.substr(0, carpeta), trabajo.num_trabajo_spool, ".", trabajo.entorno);
}

}  // namespace

bool Reporte::abrir_reporte(const DatosReporte& datos) {
  linea_ = {};
  fallido_ = completo_ = false;
  pendientes_.clear();
  guardado_ = {};
  abrir_copia();
  if (!abrir_trabajo(datos)) {
    fallido_ = true;
    return false;
  }
  elegir_pagina(datos.ancho_reporte);
  return true;
}

/// Each step ends the opening at its first failure.
bool Reporte::abrir_trabajo(const DatosReporte& datos) {
  if (!localizar(spola02_) || !localizar(spola01_) || !crear_spola01_si_falta() ||
      !localizar(spola03_) || !crear_spola03_si_falta()) {
    return false;
  }
  if (!abrir(spola01_, Modo::kNormal) || !registrar_trabajo(datos)) return false;
  if (!registrar_copia()) {
    retirar_trabajo(/*con_copia=*/false);
    return false;
  }
  if (!abrir_lineas()) {
    retirar_trabajo(/*con_copia=*/true);
    return false;
  }
  return true;
}

/// The job's header is then the current record of SPOLA01.
bool Reporte::abrir_lineas() {
  if (!operar(spola01_, Operacion::kLeerIgual)) return false;
  const Estado creacion = crear(spola02_, {llave_repetible({{1, 12}})});
  if (!correcto_o_mostrado(spola02_, Operacion::kCrear, creacion)) return false;
  if (!abrir(spola02_, Modo::kAcelerado)) {
    std::ignore = quitar_archivo(spola02_.lugar.ruta);
    return false;
  }
  con_cabecera_ = true;
  return true;
}

/// Takes out what an opening that failed had stored, so that no header claims a job that was
/// never there. What cannot be taken out, as on a full disk, stays: a header with no pages, whose
/// file of lines is missing.
void Reporte::retirar_trabajo(bool con_copia) {
  if (con_copia) {
    std::ignore = spola03_.archivo.operar(Operacion::kLeerIgual);
    std::ignore = spola03_.archivo.operar(Operacion::kBorrar);
  }
  if (correcto(spola01_.archivo.operar(Operacion::kLeerIgual))) {
    std::ignore = spola01_.archivo.operar(Operacion::kBorrar);
  }
}

bool Reporte::escribir_linea_reporte(Control control, const Linea& linea) {
  constexpr Digitos<2> kUltimaLinea = 99;
  marco_.area().area_control_impresion = {};
  if (fallido_) return false;
  textos_.escribir(linea.texto());
  linea_.control = numero_de(control);
  linea_.texto = linea.texto();
  if (control == Control::kPaginaNueva) {
    linea_.pagina.incrementar();
    linea_.linea = 1;
    ++contador_paginas_trabajo_;
  } else if (control != Control::kSinAvance && linea_.linea != kUltimaLinea) {
    // Further lines share the last number, and so keep the order in which they were written.
    linea_.linea.incrementar();
  }
  if (contador_paginas_trabajo_ == 0) return true;
  // As many as the record manager gathers of a file in accelerated mode before it stores them
  // (2 MiB): a listing that reads as it prints reads one snapshot as long as it did before its
  // lines were grouped, since each group's transaction ends the call's snapshot.
  constexpr std::size_t kLineasPorGrupo = (std::size_t{2} << 20) / sizeof(RegLineaSpool) - 1;
  pendientes_.push_back(linea_);
  ++contador_lineas_trabajo_;
  return pendientes_.size() < kLineasPorGrupo || guardar_lineas();
}

/// The header is the current record of SPOLA01 from the opening on, and the job is alone in its
/// SPOLA02 file, so only the transaction's begin may have to wait for other stations.
bool Reporte::guardar_lineas() {
  if (!con_cabecera_) return !fallido_;
  const Avance objetivo = avance();
  if (objetivo.lineas == guardado_.lineas && objetivo.paginas == guardado_.paginas) {
    return !fallido_;
  }
  std::optional<TransaccionDirecta> transaccion;
  // It waits out other stations, as the draw of the job's number does: giving up would leave the
  // job without its lines.
  do {
    transaccion.emplace(marco_.area().btrv());
  } while (transaccion->estado() == Estado::kBloqueado);
  if (!correcto_o_mostrado(spola02_, Operacion::kIniciarTransaccion, transaccion->estado())) {
    return false;
  }
  const AlSalir seguir{[this, ultima = linea_] { linea_ = ultima; }};
  for (const RegLineaSpool& pendiente : pendientes_) {
    linea_ = pendiente;
    if (!operar(spola02_, Operacion::kInsertar)) return false;
  }
  if (!actualizar_cabecera_spool() ||
      !correcto_o_mostrado(spola01_, Operacion::kTerminarTransaccion, transaccion->confirmar())) {
    return false;
  }
  pendientes_.clear();
  guardado_ = objetivo;
  return true;
}

void Reporte::cerrar_reporte() {
  // A job that failed keeps what it had stored, and the copy's end says that it was cut short. A
  // listing that the program did not complete was cut short by a failure that the program has
  // shown, and what the close meets is not shown again.
  const bool ya_fallido = std::exchange(fallido_, fallido_ || !completo_);
  if (!ya_fallido) std::ignore = guardar_lineas();
  con_cabecera_ = false;
  pendientes_.clear();
  for (ArchivoSpool* spool : {&spola01_, &spola02_, &spola03_}) {
    correcto_o_mostrado(*spool, Operacion::kCerrar, spool->archivo.cerrar());
  }
  cerrar_copia();
  fallido_ = completo_ = false;
  contador_paginas_trabajo_ = contador_lineas_trabajo_ = 0;
}

/// Only a copy that was opened takes the line.
void Reporte::cerrar_copia() {
  if (fallido_ || !completo_) textos_.escribir(kListadoInterrumpido);
  const Estado estado = textos_.cerrar();
  // A copy that lost a line, or its end, would pass for a whole listing or for nothing. Where it
  // cannot be taken away either, the operator is told.
  if (const Estado quitada = correcto(estado) || estado == Estado::kNoAbierto
                                 ? Estado::kCorrecto
                                 : quitar_texto(ruta_copia_);
      !correcto(quitada) && quitada != Estado::kArchivoInexistente) {
    correcto_o_mostrado("TEXTOS", Operacion::kCerrar, estado);
  }
  ruta_copia_.clear();
}

void Reporte::volver_a(const Avance& avance) {
  // The abort took out what was stored after `avance`, and the lines that wait after it go too.
  if (guardado_.lineas > avance.lineas) guardado_ = avance;
  const auto quedan = std::max<std::int64_t>(avance.lineas - guardado_.lineas, 0);
  pendientes_.resize(std::min(pendientes_.size(), static_cast<std::size_t>(quedan)));
  contador_paginas_trabajo_ = avance.paginas;
  contador_lineas_trabajo_ = avance.lineas;
}

bool Reporte::actualizar_cabecera_spool() {
  cabecera_.paginas = contador_paginas_trabajo_;
  cabecera_.lineas = contador_lineas_trabajo_;
  // A header that another station holds is waited out, as the draw of the job's number is.
  Estado estado = Estado::kBloqueado;
  while (estado == Estado::kBloqueado) estado = spola01_.archivo.operar(Operacion::kActualizar);
  return correcto_o_mostrado(spola01_, Operacion::kActualizar, estado);
}

/// A text copy that cannot be written is simply missing: the job is in the spool.
void Reporte::abrir_copia() {
  constexpr int kMaximoDeNombres = 10'000;
  const AreaComun& area = marco_.area();
  copia_ = {};
  if (area.ind_copia_textos == "N") return;
  const std::string carpeta = area.en_unidad_de_textos(unir(R"(\ZOLM\TEXTOS\)", area.cod_usuario));
  crear_carpeta(carpeta);
  // Two jobs of one title can start within a hundredth of a second; the later takes the next.
  Instante instante = ahora();
  for (int i = 0; i < kMaximoDeNombres; ++i, instante.hora = instante.hora.siguiente()) {
    const std::string ruta =
        unir(carpeta, "\\", nombre_archivo_texto(area.titulo_opcion, instante));
    const Estado estado = textos_.abrir(ruta);
    if (estado == Estado::kArchivoExistente) continue;
    if (correcto(estado)) ruta_copia_ = ruta;
    copia_.ruta_texto = ruta;
    return;
  }
}

bool Reporte::localizar(ArchivoSpool& spool) {
  const auto lugar = resolver_ruta_archivo(marco_.area(), marco_.parm(), spool.nombre);
  if (!lugar) return correcto_o_mostrado(spool, Operacion::kAbrir, Estado::kRutaInvalida);
  spool.lugar = *lugar;
  return lugar->es_de_longitud(spool.registro.size()) ||
         correcto_o_mostrado(spool, Operacion::kAbrir, Estado::kLongitudErronea);
}

bool Reporte::crear_spola01_si_falta() {
  Estado estado = Estado::kCorrecto;
  const Estado resultado = crear_si_falta(marco_.area().btrv(), spola01_.lugar.ruta,
                                          [&] { return estado = crear_spola01(); });
  // The creation shows its own failure, which leaves that of its transaction.
  return correcto(estado) && correcto_o_mostrado(spola01_, Operacion::kCrear, resultado);
}

/// Makes SPOLA01 with the control record of each environment.
Estado Reporte::crear_spola01() {
  Estado estado =
      crear(spola01_, {llave_unica({{1, 11}}), llave_repetible({{1, 3}, {143, 8}, {4, 8}})});
  if (!correcto_o_mostrado(spola01_, Operacion::kCrear, estado)) return estado;
  RegCabeceraSpool control{.ancho_reporte = 1};
  ArchivoDirecto archivo;
  estado =
      archivo.abrir(marco_.area().btrv(), spola01_.lugar.ruta, Modo::kNormal, area_de(control));
  if (!correcto_o_mostrado(spola01_, Operacion::kAbrir, estado)) return estado;
  for (const char* entorno : {"1", "2"}) {
    control.llave.entorno = entorno;
    estado = archivo.operar(Operacion::kInsertar);
    if (!correcto_o_mostrado(spola01_, Operacion::kInsertar, estado)) break;
  }
  correcto_o_mostrado(spola01_, Operacion::kCerrar, archivo.cerrar());
  return estado;
}

bool Reporte::crear_spola03_si_falta() {
  const auto crear_spola03 = [this] { return crear(spola03_, {llave_repetible({{1, 11}})}); };
  return correcto_o_mostrado(
      spola03_, Operacion::kCrear,
      crear_si_falta(marco_.area().btrv(), spola03_.lugar.ruta, crear_spola03));
}

Estado Reporte::crear(const ArchivoSpool& spool, std::vector<Llave> llaves) {
  const Estructura estructura{spool.registro.size(), std::move(llaves),
                              spool.lugar.tamano_pagina.valor(), Estructura::kIndicesEquilibrados};
  return marco_.area().btrv().crear(spool.lugar.ruta, estructura.codificar('0'));
}

/// Stores the job's header under the next free number.
bool Reporte::registrar_trabajo(const DatosReporte& datos) {
  const AreaComun& area = marco_.area();
  for (bool tras_duplicado = false;; tras_duplicado = true) {
    const auto numero = sacar_numero(tras_duplicado);
    if (!numero) return false;
    const LlaveTrabajoSpool llave{.entorno = area.modo_practica, .num_trabajo_spool = *numero};
    const auto ruta = nombre_archivo_spool(spola01_.lugar.ruta, llave);
    if (!ruta) return correcto_o_mostrado(spola02_, Operacion::kCrear, Estado::kRutaInvalida);
    spola02_.lugar.ruta = *ruta;
    const Instante apertura = ahora();
    cabecera_ = {.llave = llave,
                 .titulo = area.titulo_opcion,
                 .fecha_o_contador = apertura.fecha,
                 .hora = apertura.hora.horas_minutos(),
                 .terminal = area.num_terminal,
                 .usuario = area.cod_usuario,
                 .indicador_138 = 1,
                 .indicador_139 = 1,
                 .cod_spool = area.cod_spool,
                 .ruta_lineas = *ruta,
                 .tipo_letra_reporte = datos.tipo_letra_reporte,
                 .ancho_reporte = datos.ancho_reporte,
                 .id_reporte = datos.id_reporte};
    const Estado estado = spola01_.archivo.operar(Operacion::kInsertar);
    if (estado != Estado::kDuplicado) {
      return correcto_o_mostrado(spola01_, Operacion::kInsertar, estado);
    }
  }
}

/// Raises the environment's counter. A station that another one beats to it draws again, and a
/// draw after a number that was in use never restarts the count.
std::optional<Digitos<8>> Reporte::sacar_numero(bool tras_duplicado) {
  for (;;) {
    cabecera_ = {.llave = {.entorno = marco_.area().modo_practica}};
    Estado estado = spola01_.archivo.operar(Operacion::kLeerIgual);
    if (estado == Estado::kBloqueado) continue;
    if (!correcto_o_mostrado(spola01_, Operacion::kLeerIgual, estado)) return std::nullopt;

    const bool reinicia = cabecera_.ancho_reporte.es_cero() && !tras_duplicado;
    const std::int64_t numero = reinicia ? 1 : cabecera_.fecha_o_contador.valor().value_or(0) + 1;
    cabecera_.fecha_o_contador = numero;
    estado = spola01_.archivo.operar(Operacion::kActualizar);
    if (estado == Estado::kConflicto) continue;
    if (!correcto_o_mostrado(spola01_, Operacion::kActualizar, estado)) return std::nullopt;
    if (!operar(spola01_, Operacion::kDesbloquear)) return std::nullopt;
    return numero;
  }
}

bool Reporte::registrar_copia() {
  copia_.llave = cabecera_.llave;
  return abrir(spola03_, Modo::kNormal) && operar(spola03_, Operacion::kInsertar);
}

void Reporte::elegir_pagina(int ancho) {
  AreaComun& area = marco_.area();
  const bool es_ancho = Digitos<4>{ancho} > area.ancho_limite;
  area.formato_pagina = es_ancho ? area.formato_ancho : area.formato_angosto;
  area.lineas_por_pagina = es_ancho ? area.lineas_ancho : area.lineas_angosto;
}

bool Reporte::abrir(ArchivoSpool& spool, Modo modo) {
  return correcto_o_mostrado(
      spool, Operacion::kAbrir,
      spool.archivo.abrir(marco_.area().btrv(), spool.lugar.ruta, modo, spool.registro));
}

bool Reporte::operar(ArchivoSpool& spool, Operacion operacion) {
  return correcto_o_mostrado(spool, operacion, spool.archivo.operar(operacion));
}

bool Reporte::correcto_o_mostrado(const ArchivoSpool& spool, Operacion operacion, Estado estado) {
  return correcto_o_mostrado(spool.nombre, operacion, estado);
}

bool Reporte::correcto_o_mostrado(std::string_view archivo, Operacion operacion, Estado estado) {
  if (correcto(estado)) return true;
  if (!std::exchange(fallido_, true)) {
    zun::correcto_o_mostrado(marco_.area(), archivo, operacion, estado);
  }
  return false;
}

}  // namespace zun
