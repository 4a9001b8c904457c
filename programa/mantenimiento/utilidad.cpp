#include "programa/mantenimiento/utilidad.h"

#include <algorithm>

#include "COPYS/servicios.h"

namespace zun {
namespace {

constexpr int kMensajeArchivoNoTratado = 2707;

/// How many times in a row a delete that lost its record is repeated.
constexpr int kMaximoDeReintentos = 10;

}  // namespace

// The catalog walk.

Marco::Ejecucion Utilidad::iniciar(AreaComun& area) {
  area.limpiar_cancelacion();
  area.programa_ruta = "UTILIDADES";
  return marco_.iniciar(area);
}

void Utilidad::tratar_socio(const LlaveCuentaSocio& socio) {
  socio_ = socio;
  Transaccion transaccion{marco_};
  if (!transaccion) return marco_.area().marcar_cancelacion();
  recorrer_catalogo(transaccion);
  if (!marco_.area().cancelado() && !transaccion.confirmar()) marco_.area().marcar_cancelacion();
}

void Utilidad::recorrer_catalogo(const Transaccion& transaccion) {
  const AlSalir terminar{[this] { cerrar(catalogo_, diario_); }};
  RegCatalogoArchivos entrada{.nombre_catalogo = perfil_.modulo.prefijo};
  Operacion lectura = Operacion::kLeerMayorOIgual;
  Estado estado = catalogo_.operar(lectura, entrada);
  if (fin_de_datos(estado)) return;
  while (correcto(estado)) {
    if (!se_omite(entrada)) tratar_entrada(entrada, transaccion);
    // What follows a failure would be undone with it.
    if (marco_.area().cancelado()) return;
    lectura = Operacion::kLeerSiguiente;
    estado = catalogo_.operar(lectura, entrada);
  }
  if (estado != Estado::kFinDeArchivo) fallar("SCONA02", lectura, estado);
}

bool Utilidad::se_omite(const RegCatalogoArchivos& entrada) const {
  const std::string_view nombre = entrada.nombre_catalogo.recortado();
  return !nombre.starts_with(perfil_.modulo.prefijo) || entrada.ind_exclusion_t == "T" ||
         entrada.ind_exclusion_p == "P" ||
         std::ranges::count(perfil_.modulo.omitidos, nombre) != 0 ||
         std::ranges::count(perfil_.omitidos, nombre) != 0;
}

void Utilidad::tratar_entrada(const RegCatalogoArchivos& entrada, const Transaccion& transaccion) {
  const auto& archivos = perfil_.modulo.archivos;
  const auto hallado =
      std::ranges::find(archivos, entrada.nombre_catalogo.recortado(), &ArchivoDeSocios::nombre);
  if (hallado == archivos.end()) {
    marco_.area().argumento_mensaje = entrada.nombre_catalogo;
    mostrar_mensaje(marco_.area(), kMensajeArchivoNoTratado);
    cancelar("SCONR53");
    return;
  }
  en_curso_ = &*hallado;
  if (entrada.longitud_catalogo != Digitos<4>{hallado->longitud_registro}) {
    return fallar(hallado->nombre, Operacion::kAbrir, Estado::kLongitudErronea);
  }
  tratar_archivo(entrada, transaccion);
}

void Utilidad::tratar_archivo(const RegCatalogoArchivos& entrada, const Transaccion& transaccion) {
  registro_.assign(en_curso_->longitud_registro, ' ');
  ruta_en_curso_ = entrada.ruta_catalogo;
  const Estado apertura =
      archivo_.abrir(marco_.area().btrv(), entrada.ruta_catalogo, Modo::kNormal, registro_);
  if (apertura == Estado::kArchivoInexistente) return;
  if (!correcto_o_mostrado_y_cancelado(Operacion::kAbrir, apertura)) return;
  const AlSalir al_terminar{
      [this] { correcto_o_mostrado_y_cancelado(Operacion::kCerrar, archivo_.cerrar()); }};
  tratar_registros(transaccion);
}

// The file in hand.

Estado Utilidad::leer_primero_de(const LlaveCuentaSocio& socio) {
  std::ranges::copy(unir(bytes_de(socio), en_curso_->resto_llave_baja), registro_.begin());
  return leer_de(socio, Operacion::kLeerMayorOIgual);
}

Estado Utilidad::leer_de(const LlaveCuentaSocio& socio, Operacion lectura) {
  const Estado estado = archivo_.operar(lectura);
  if (correcto(estado) && !registro_.starts_with(bytes_de(socio))) return Estado::kFinDeArchivo;
  return estado;
}

std::optional<std::set<std::string>> Utilidad::restos_de_llave(const LlaveCuentaSocio& socio) {
  const std::size_t largo = en_curso_->resto_llave_baja.size();
  std::set<std::string> restos;
  Estado estado = leer_primero_de(socio);
  for (Operacion lectura = Operacion::kLeerMayorOIgual; !fin_de_datos(estado);
       lectura = Operacion::kLeerSiguiente) {
    if (!correcto_o_mostrado_y_cancelado(lectura, estado)) return std::nullopt;
    restos.insert(registro_.substr(sizeof(LlaveCuentaSocio), largo));
    estado = leer_de(socio, Operacion::kLeerSiguiente);
  }
  return restos;
}

bool Utilidad::leer_primero() {
  const Estado estado = leer_primero_de(socio_);
  return !fin_de_datos(estado) &&
         correcto_o_mostrado_y_cancelado(Operacion::kLeerMayorOIgual, estado);
}

void Utilidad::cambiar_uno_a_uno(const std::function<bool()>& cambio) {
  while (leer_primero() && cambio()) {
  }
}

Estado Utilidad::cambiar(ArchivoDirecto& archivo, std::string_view registro, Operacion cambio) {
  const Estado estado = archivo.operar(cambio);
  if (correcto(estado)) diario_.grabar_diario(cambio, en_curso_->nombre, registro);
  return estado;
}

Estado Utilidad::abrir_de_nuevo(ArchivoDirecto& archivo, std::string& registro) {
  registro.assign(en_curso_->longitud_registro, ' ');
  return archivo.abrir(marco_.area().btrv(), ruta_en_curso_, Modo::kNormal, registro);
}

bool Utilidad::correcto_o_mostrado_y_cancelado(Operacion operacion, Estado estado) {
  if (!correcto(estado)) fallar(en_curso_->nombre, operacion, estado);
  return correcto(estado);
}

void Utilidad::fallar(std::string_view nombre, Operacion operacion, Estado estado) {
  mostrar_error(marco_.area(), nombre, operacion, estado);
  marco_.area().marcar_cancelacion();
}

// Deleting.

void Eliminacion::ejecutar(AreaComun& area, const LlaveCuentaSocio& socio, SinUso) {
  const auto ejecucion = iniciar(area);
  tratar_socio(socio);
}

void Eliminacion::tratar_registros(const Transaccion& /*transaccion*/) {
  const int permitidos = en_curso_->nombre == perfil_.reintenta_en ? kMaximoDeReintentos : 0;
  int reintentos = 0;
  cambiar_uno_a_uno([&] {
    const Estado estado = cambiar(Operacion::kBorrar);
    if (estado == Estado::kSinRegistroActual && reintentos++ < permitidos) return true;
    reintentos = 0;
    return correcto_o_mostrado_y_cancelado(Operacion::kBorrar, estado);
  });
}

// Moving.

void Traslado::ejecutar(AreaComun& area, const LlaveCuentaSocio& socio,
                        const Texto<8>& codigo_socio_nuevo) {
  const auto ejecucion = iniciar(area);
  if (codigo_socio_nuevo.en_blanco()) return area.marcar_cancelacion();
  destino_ = {socio.agencia, codigo_socio_nuevo};
  if (destino_ != socio) tratar_socio(socio);
}

void Traslado::tratar_registros(const Transaccion& transaccion) {
  if (en_curso_->nombre == perfil_.modulo.cuentas && !no_pisa_cuentas()) return;
  if (!correcto_o_mostrado_y_cancelado(Operacion::kAbrir, abrir_de_nuevo(llegada_, trasladado_))) {
    return;
  }
  const AlSalir al_terminar{
      [this] { correcto_o_mostrado_y_cancelado(Operacion::kCerrar, llegada_.cerrar()); }};
  cambiar_uno_a_uno([&] { return mover(transaccion); });
}

/// An account that the new number already holds under the key of one that would move there would
/// make two records of one key, with the money of one out of reach. It is shown as the insert that
/// it spares. An account of the new number under another key is no obstacle. The check reads the
/// file, so the record to move is read again after it.
bool Traslado::no_pisa_cuentas() {
  const auto propias = restos_de_llave(socio_);
  if (!propias) return false;
  const auto ajenas = restos_de_llave(destino_);
  if (!ajenas) return false;
  const bool pisa = std::ranges::any_of(
      *propias, [&](const std::string& resto) { return ajenas->contains(resto); });
  return !pisa || correcto_o_mostrado_y_cancelado(Operacion::kInsertar, Estado::kDuplicado);
}

/// Every key of a handled file that admits no duplicates holds the member number, so the record
/// under the new number can only meet one that the new number already has: the insert then answers
/// 5 and the record stays where it was.
bool Traslado::mover(const Transaccion& transaccion) {
  // Copied into place: the opening holds on to that area.
  std::ranges::copy(registro_, trasladado_.begin());
  std::ranges::copy(bytes_de(destino_), trasladado_.begin());
  if (!correcto_o_mostrado_y_cancelado(Operacion::kInsertar,
                                       cambiar(llegada_, trasladado_, Operacion::kInsertar))) {
    return false;
  }
  if (correcto_o_mostrado_y_cancelado(Operacion::kBorrar, cambiar(Operacion::kBorrar))) return true;
  if (!transaccion.es_propia()) {
    // The caller may still confirm its transaction: the record must not stand under both numbers.
    correcto_o_mostrado_y_cancelado(Operacion::kBorrar,
                                    cambiar(llegada_, trasladado_, Operacion::kBorrar));
  }
  return false;
}

}  // namespace zun
