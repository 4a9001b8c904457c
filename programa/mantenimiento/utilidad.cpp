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

bool Utilidad::recorrer_catalogo(const LlaveCuentaSocio& socio) {
  socio_ = socio;
  const AlSalir terminar{[this] { cerrar(catalogo_, diario_); }};
  RegCatalogoArchivos entrada{.nombre_catalogo = perfil_.modulo.prefijo};
  Operacion lectura = Operacion::kLeerMayorOIgual;
  Estado estado = catalogo_.operar(lectura, entrada);
  if (fin_de_datos(estado)) return true;
  while (correcto(estado)) {
    if (!se_omite(entrada) && !tratar_entrada(entrada)) return false;
    lectura = Operacion::kLeerSiguiente;
    estado = catalogo_.operar(lectura, entrada);
  }
  if (estado == Estado::kFinDeArchivo) return true;
  fallar("SCONA02", lectura, estado);
  return false;
}

bool Utilidad::se_omite(const RegCatalogoArchivos& entrada) const {
  const std::string_view nombre = entrada.nombre_catalogo.recortado();
  return !nombre.starts_with(perfil_.modulo.prefijo) || entrada.ind_exclusion_t == "T" ||
         entrada.ind_exclusion_p == "P" ||
         std::ranges::count(perfil_.modulo.omitidos, nombre) != 0 ||
         std::ranges::count(perfil_.omitidos, nombre) != 0;
}

/// False if the run must end.
bool Utilidad::tratar_entrada(const RegCatalogoArchivos& entrada) {
  const auto& archivos = perfil_.modulo.archivos;
  const auto hallado =
      std::ranges::find(archivos, entrada.nombre_catalogo.recortado(), &ArchivoDeSocios::nombre);
  if (hallado == archivos.end()) {
    marco_.area().argumento_mensaje = entrada.nombre_catalogo;
    mostrar_mensaje(marco_.area(), kMensajeArchivoNoTratado);
    cancelar("SCONR53");
    return true;
  }
  en_curso_ = &*hallado;
  if (entrada.longitud_catalogo != Digitos<4>{hallado->longitud_registro}) {
    fallar(hallado->nombre, Operacion::kAbrir, Estado::kLongitudErronea);
    return true;
  }
  return tratar_archivo(entrada);
}

/// False if the run must end: the file is there and cannot be opened, or its records say so.
bool Utilidad::tratar_archivo(const RegCatalogoArchivos& entrada) {
  registro_.assign(en_curso_->longitud_registro, ' ');
  const Estado apertura =
      archivo_.abrir(marco_.area().btrv(), entrada.ruta_catalogo, Modo::kNormal, registro_);
  if (apertura == Estado::kArchivoInexistente) return true;
  if (!correcto_o_mostrado_y_cancelado(Operacion::kAbrir, apertura)) return false;
  const AlSalir al_terminar{
      [this] { correcto_o_mostrado_y_cancelado(Operacion::kCerrar, archivo_.cerrar()); }};
  return tratar_registros(entrada);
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

/// Each record is read, changed and journalled in a transaction of its own: a record that is gone
/// has left its last trace, and one that moves is always under exactly one of the two numbers. Read
/// inside it, no posting can change the record before it is deleted.
void Utilidad::cambiar_uno_a_uno(const std::function<bool(const Transaccion&)>& cambio) {
  for (;;) {
    Transaccion transaccion{marco_};
    if (!transaccion) return marco_.area().marcar_cancelacion();
    if (!leer_primero() || !cambio(transaccion)) return;
    if (!transaccion.confirmar()) return marco_.area().marcar_cancelacion();
  }
}

Estado Utilidad::cambiar(Operacion cambio) {
  const Estado estado = archivo_.operar(cambio);
  if (correcto(estado)) diario_.grabar_diario(cambio, en_curso_->nombre, registro_);
  return estado;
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
  recorrer_catalogo(socio);
}

bool Eliminacion::tratar_registros(const RegCatalogoArchivos& /*entrada*/) {
  const int permitidos = en_curso_->nombre == perfil_.reintenta_en ? kMaximoDeReintentos : 0;
  int reintentos = 0;
  cambiar_uno_a_uno([&](const Transaccion&) {
    const Estado estado = cambiar(Operacion::kBorrar);
    if (estado == Estado::kSinRegistroActual && reintentos++ < permitidos) return true;
    reintentos = 0;
    return correcto_o_mostrado_y_cancelado(Operacion::kBorrar, estado);
  });
  return true;
}

// Moving.

void Traslado::ejecutar(AreaComun& area, const LlaveCuentaSocio& socio,
                        const Texto<8>& codigo_socio_nuevo) {
  const auto ejecucion = iniciar(area);
  if (codigo_socio_nuevo.en_blanco()) return area.marcar_cancelacion();
  destino_ = {socio.agencia, codigo_socio_nuevo};
  if (destino_ == socio) return;
  const AlSalir al_terminar{[this] { cerrar_cuentas(); }};
  // A walk that an account opened meanwhile cut short is walked again, even if that account has
  // gone since: the records of the files after it have not moved.
  bool entero = false;
  do {
    cerrar_cuentas();
    entero = recorrer_catalogo(socio);
  } while (!area.cancelado() && (!entero || queda_cuenta()));
}

/// A record of another file that moved while its account stayed under the old number would be
/// parted from it. Each record's transaction first looks whether the account file shows an account
/// of the old number, one that another station opened after the file's pass: the walk then ends
/// there, and the next one takes that account along, and its records after it.
bool Traslado::tratar_registros(const RegCatalogoArchivos& entrada) {
  if (en_curso_->nombre == perfil_.modulo.cuentas) return tratar_cuentas(entrada);
  bool queda = false;
  cambiar_uno_a_uno([&](const Transaccion& transaccion) {
    queda = queda_cuenta();
    return !queda && mover(transaccion);
  });
  return !queda;
}

/// The check of the account file is made again in each record's transaction, which holds the
/// installation's one write turn: no other station can open an account between it and the insert
/// that it protects, and an account that one opens between two records is seen by the next one.
bool Traslado::tratar_cuentas(const RegCatalogoArchivos& entrada) {
  bool pisa = false;
  cambiar_uno_a_uno([&](const Transaccion& transaccion) {
    pisa = !no_pisa_cuentas();
    return !pisa && leer_primero() && mover(transaccion);
  });
  if (pisa) return false;
  archivo_cuentas_ = en_curso_;
  cuenta_.assign(en_curso_->longitud_registro, ' ');
  return correcto_o_mostrado_y_cancelado(
      Operacion::kAbrir,
      cuentas_.abrir(marco_.area().btrv(), entrada.ruta_catalogo, Modo::kNormal, cuenta_));
}

/// An account that the new number already holds under the key of one that would move there would
/// make two records of one key, with the money of one out of reach. The account file comes first,
/// so a refusal at its first record is before any write; a refusal at a later one leaves what moved
/// before it moved. It is shown as the insert that it spares. An account of the new number under
/// another key is no obstacle: it may be one that a move cut short has already taken there, and the
/// move that gathers the rest must not be refused. The check reads the file, so the record to move
/// is read again after it.
bool Traslado::no_pisa_cuentas() {
  const auto propias = restos_de_llave(socio_);
  if (!propias) return false;
  const auto ajenas = restos_de_llave(destino_);
  if (!ajenas) return false;
  const bool pisa = std::ranges::any_of(
      *propias, [&](const std::string& resto) { return ajenas->contains(resto); });
  return !pisa || correcto_o_mostrado_y_cancelado(Operacion::kInsertar, Estado::kDuplicado);
}

bool Traslado::queda_cuenta() {
  if (!cuentas_.abierto()) return false;
  std::ranges::copy(unir(bytes_de(socio_), archivo_cuentas_->resto_llave_baja), cuenta_.begin());
  const Estado estado = cuentas_.operar(Operacion::kLeerMayorOIgual);
  if (correcto(estado)) return cuenta_.starts_with(bytes_de(socio_));
  if (fin_de_datos(estado)) return false;
  fallar(perfil_.modulo.cuentas, Operacion::kLeerMayorOIgual, estado);
  return true;
}

void Traslado::cerrar_cuentas() {
  const Estado estado = cuentas_.cerrar();
  if (!correcto(estado)) fallar(perfil_.modulo.cuentas, Operacion::kCerrar, estado);
}

bool Traslado::mover(const Transaccion& transaccion) {
  if (!correcto_o_mostrado_y_cancelado(Operacion::kBorrar, cambiar(Operacion::kBorrar))) {
    return false;
  }
  const std::string original = registro_;
  std::ranges::copy(bytes_de(destino_), registro_.begin());
  if (correcto_o_mostrado_y_cancelado(Operacion::kInsertar, cambiar(Operacion::kInsertar))) {
    return true;
  }
  if (!transaccion.es_propia()) {
    // The caller may still confirm its transaction, for the records that did move.
    std::ranges::copy(original, registro_.begin());
    correcto_o_mostrado_y_cancelado(Operacion::kInsertar, cambiar(Operacion::kInsertar));
  }
  return false;
}

}  // namespace zun
