#include "plataforma/gestor/almacen.h"

#include <cstring>

#include "plataforma/ajustes.h"
#include "plataforma/gestor/fallo.h"

namespace zun::gestor {
namespace {

constexpr std::int64_t kVersionDelEsquema = 1;
constexpr const char* kEsquema = R"(
  PRAGMA journal_mode = WAL;
  BEGIN IMMEDIATE;
  CREATE TABLE archivos (
    id INTEGER PRIMARY KEY AUTOINCREMENT, ruta BLOB NOT NULL UNIQUE, estructura BLOB NOT NULL);
  CREATE TABLE registros (id INTEGER PRIMARY KEY, archivo INTEGER NOT NULL, datos BLOB NOT NULL);
  CREATE TABLE entradas (entrada BLOB PRIMARY KEY, registro INTEGER NOT NULL) WITHOUT ROWID;
  -- Keeps the number of a deleted record from being given again.
  CREATE TABLE numeracion (ultimo INTEGER NOT NULL);
  INSERT INTO numeracion VALUES (0);
  PRAGMA user_version = 1;
  COMMIT;
)";
/// Whether a database is one of this version of the module, perhaps with others' tables beside its
/// own, or holds nothing yet.
constexpr const char* kEsDeEsteModulo = R"(
  SELECT NOT EXISTS (SELECT 1 FROM sqlite_schema) OR (
    (SELECT user_version FROM pragma_user_version) = 1 AND
    (SELECT count(*) FROM sqlite_schema
      WHERE type = 'table' AND name IN ('archivos', 'registros', 'entradas', 'numeracion')) = 4)
)";
constexpr const char* kAjustesDeConexion = R"(
  PRAGMA journal_mode = WAL;
  PRAGMA cache_size = -16384;
  PRAGMA journal_size_limit = 33554432;
  PRAGMA secure_delete = OFF;
)";

constexpr const char* kRegistroDanado = "a stored record is damaged";
constexpr const char* kSinDeshacer =
    "a change failed and could not be undone: its outcome is unknown and must be checked";
constexpr const char* kGuardadoSinConfirmar =
    "the changes are stored, but the disk did not confirm them: do not enter them again, and after "
    "a power cut check whether they are there";
constexpr const char* kDeshechoSinConfirmar =
    "a change failed and was undone, but the disk does not confirm it: after a power cut its "
    "outcome is unknown and must be checked";

/// High byte first, so that the bytes sort as the numbers do.
void agregar_numero(std::string& entrada, std::int64_t numero) {
  for (int bits = 40; bits >= 0; bits -= 8) entrada += static_cast<char>(numero >> bits);
}

std::string prefijo(const Archivo& archivo, std::size_t llave) {
  std::string entrada;
  agregar_numero(entrada, archivo.id);
  return entrada += static_cast<char>(llave);
}

/// A record is stored without its longest stretch of blanks: a journal entry or a printed line is
/// little else. This heads the rest of its bytes.
struct Hueco {
  Binario<std::uint16_t> inicio;
  Binario<std::uint16_t> longitud;
};

std::string compactar(std::string_view datos) {
  constexpr std::string_view kPaso = "        ";
  std::size_t inicio = 0;
  std::size_t longitud = 0;
  for (std::size_t i = 0, racha = 0; i + kPaso.size() <= datos.size(); i += kPaso.size()) {
    racha = std::memcmp(&datos[i], kPaso.data(), kPaso.size()) == 0 ? racha + kPaso.size() : 0;
    if (racha > longitud) {
      longitud = racha;
      inicio = i + kPaso.size() - racha;
    }
  }
  return unir(bytes_de(Hueco{inicio, longitud}), datos.substr(0, inicio),
              datos.substr(inicio + longitud));
}

std::string expandir(std::string_view guardado, std::size_t longitud_registro) {
  Hueco hueco;
  guardado.remove_prefix(guardado.copy(area_de(hueco).data(), sizeof(Hueco)));
  const std::size_t inicio = hueco.inicio.valor();
  if (inicio > guardado.size() || guardado.size() + hueco.longitud.valor() != longitud_registro) {
    throw Fallo(kRegistroDanado);
  }
  std::string datos(longitud_registro, ' ');
  guardado.copy(datos.data(), inicio);
  guardado.substr(inicio).copy(datos.data() + inicio + hueco.longitud.valor(), guardado.size());
  return datos;
}

}  // namespace

Tramo tramo_de_llave(const Archivo& archivo, std::size_t llave) {
  return {prefijo(archivo, llave), prefijo(archivo, llave + 1)};
}

Tramo tramo_de_valor(const Archivo& archivo, std::size_t llave, std::string_view valor) {
  const std::string desde = prefijo(archivo, llave).append(valor);
  return {desde, desde + '\xFF'};  // No record number reaches a high byte of FF.
}

std::string entrada_de(const Archivo& archivo, std::size_t llave, const Registro& registro) {
  const Llave& definicion = archivo.estructura.llaves[llave];
  std::string entrada = prefijo(archivo, llave).append(definicion.valor_en(registro.datos));
  if (definicion.duplicados) agregar_numero(entrada, registro.id);
  return entrada;
}

Almacen::Base::Base(const std::filesystem::path& ruta, std::chrono::milliseconds espera,
                    std::chrono::milliseconds espera_de_escritura)
    : Conexion(ruta, espera, espera_de_escritura, kEsDeEsteModulo, kEsquema) {
  // An earlier version made a new database in place, and may have been cut off before its schema.
  if (leer_entero("SELECT count(*) FROM sqlite_schema") == 0) ejecutar(kEsquema);
  ejecutar(kAjustesDeConexion);
}

void Almacen::empezar(bool durable) {
  soltar_lectura();
  if (durable != durable_) {
    conexion_.ejecutar(durable ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
    durable_ = durable;
  }
  hubo_cambios_ = hubo_bajas_ = false;
  ultimo_id_.reset();
  empezar_.ejecutar();
  escribiendo_ = true;
}

bool Almacen::confirmar() {
  if (hubo_bajas_) guardar_ultimo_id_.ejecutar(ultimo_id());
  try {
    confirmar_.ejecutar();
    escribiendo_ = false;
  } catch (const Fallo&) {
    // A commit of which a part could not be written is never recovered.
    if (!conexion_.fallo_una_escritura()) tachar_confirmacion();
    throw;
  }
  conexion_.acotar_wal();
  return *durable_ && hubo_cambios_;
}

/// A commit that failed may lie whole in the log, where the next start would recover it. Each page
/// there vouches for those before it, so a change of nothing, written over its first, voids it all.
void Almacen::tachar_confirmacion() {
  deshacer();
  durable_.reset();
  try {
    conexion_.ejecutar("PRAGMA synchronous = OFF");
    conexion_.ejecutar(unir("PRAGMA user_version = ", std::to_string(kVersionDelEsquema)).c_str());
  } catch (const Fallo&) {
    return avisar(kSinDeshacer);
  }
  // Until the disk has it, only a power cut could bring the failed commit back.
  try {
    conexion_.sincronizar();
  } catch (const Fallo&) {
    avisar(kDeshechoSinConfirmar);
  }
}

void Almacen::sincronizar() {
  try {
    conexion_.sincronizar();
  } catch (const Fallo&) {
    throw Fallo(kGuardadoSinConfirmar);
  }
}

void Almacen::deshacer() noexcept {
  escribiendo_ = false;
  try {
    if (conexion_.en_transaccion()) deshacer_.ejecutar();
  } catch (const Fallo&) {
    // Nothing is committed either way, and the next `empezar` reports what is wrong.
  }
}

/// The snapshot is a transaction that only reads, so its end commits nothing.
void Almacen::leer() {
  if (!conexion_.en_transaccion()) empezar_lectura_.ejecutar();
}

void Almacen::soltar_lectura() noexcept {
  if (escribiendo_ || !conexion_.en_transaccion()) return;
  try {
    confirmar_.ejecutar();
  } catch (const Fallo&) {
    deshacer();
  }
}

std::int64_t& Almacen::ultimo_id() {
  if (!ultimo_id_) ultimo_id_ = leer_ultimo_id_.consultar().entero(0);
  return *ultimo_id_;
}

std::optional<Archivo> Almacen::buscar_archivo(const std::string& ruta) {
  leer();
  const auto fila = buscar_archivo_.consultar(ruta);
  if (!fila) return std::nullopt;
  auto estructura = Estructura::decodificar(fila.bytes(1));
  if (!estructura) throw Fallo("the description of a file is damaged");
  return Archivo{fila.entero(0), std::move(*estructura)};
}

bool Almacen::existe_archivo(std::int64_t id) {
  leer();
  return bool{existe_archivo_.consultar(id)};
}

std::int64_t Almacen::crear_archivo(const std::string& ruta, const Estructura& estructura) {
  hubo_cambios_ = true;
  crear_archivo_.ejecutar(ruta, estructura.codificar());
  return buscar_archivo_.consultar(ruta).entero(0);
}

void Almacen::quitar_archivo(const Archivo& archivo) {
  ultimo_id();
  hubo_cambios_ = hubo_bajas_ = true;
  const Tramo primera = tramo_de_llave(archivo, 0);
  quitar_registros_.ejecutar(primera.desde, primera.hasta);
  quitar_entradas_.ejecutar(primera.desde, prefijo(archivo, archivo.estructura.llaves.size()));
  quitar_archivo_.ejecutar(archivo.id);
}

void Almacen::renombrar_archivo(std::int64_t id, const std::string& ruta) {
  hubo_cambios_ = true;
  renombrar_archivo_.ejecutar(ruta, id);
}

std::optional<Registro> Almacen::buscar(const Archivo& archivo, std::size_t llave,
                                        const Tramo& tramo, Sentido sentido) {
  leer();
  Sentencia& busqueda = sentido == Sentido::kAdelante ? buscar_primero_ : buscar_ultimo_;
  const auto fila = busqueda.consultar(tramo.desde, tramo.hasta);
  if (!fila) return std::nullopt;
  Registro registro{fila.entero(0), expandir(fila.bytes(1), archivo.estructura.longitud_registro)};
  // A scan goes on from the record's key, which must therefore be the one it was found under.
  if (entrada_de(archivo, llave, registro) != fila.bytes(2)) throw Fallo(kRegistroDanado);
  return registro;
}

bool Almacen::sigue_igual(const Archivo& archivo, const Registro& leido) {
  const std::string entrada = entrada_de(archivo, 0, leido);
  return buscar(archivo, 0, {entrada, entrada + '\0'}, Sentido::kAdelante) == leido;
}

void Almacen::quitar_entrada(const std::string& entrada, const Registro& registro) {
  if (!borrar_entrada_.ejecutar(entrada, registro.id)) throw Fallo(kRegistroDanado);
}

bool Almacen::existe_entrada(const std::string& entrada) {
  leer();
  return bool{existe_entrada_.consultar(entrada)};
}

Estado Almacen::insertar(const Archivo& archivo, Registro& registro) {
  registro.id = ultimo_id() + 1;
  for (std::size_t llave = 0; llave < archivo.estructura.llaves.size(); ++llave) {
    if (insertar_entrada_.ejecutar(entrada_de(archivo, llave, registro), registro.id)) continue;
    while (llave-- > 0) quitar_entrada(entrada_de(archivo, llave, registro), registro);
    return Estado::kDuplicado;
  }
  insertar_registro_.ejecutar(registro.id, archivo.id, compactar(registro.datos));
  ultimo_id_ = registro.id;
  hubo_cambios_ = true;
  return Estado::kCorrecto;
}

Estado Almacen::admitir_cambio(const Archivo& archivo, const Registro& leido,
                               const Registro& nuevo) {
  for (std::size_t llave = 0; llave < archivo.estructura.llaves.size(); ++llave) {
    const Llave& definicion = archivo.estructura.llaves[llave];
    if (definicion.valor_en(leido.datos) == definicion.valor_en(nuevo.datos)) continue;
    if (!definicion.modificable) return Estado::kLlaveNoModificable;
    if (existe_entrada(entrada_de(archivo, llave, nuevo))) return Estado::kDuplicado;
  }
  return Estado::kCorrecto;
}

Estado Almacen::actualizar(const Archivo& archivo, const Registro& leido, const Registro& nuevo) {
  if (const Estado estado = admitir_cambio(archivo, leido, nuevo); !correcto(estado)) {
    // What is wrong with a change to a stale record is that it is stale.
    return sigue_igual(archivo, leido) ? estado : Estado::kConflicto;
  }
  if (!actualizar_registro_.ejecutar(compactar(nuevo.datos), leido.id, archivo.id,
                                     compactar(leido.datos))) {
    return Estado::kConflicto;
  }
  if (leido.datos == nuevo.datos) return Estado::kCorrecto;
  for (std::size_t llave = 0; llave < archivo.estructura.llaves.size(); ++llave) {
    const std::string anterior = entrada_de(archivo, llave, leido);
    const std::string entrada = entrada_de(archivo, llave, nuevo);
    if (entrada == anterior) continue;
    quitar_entrada(anterior, leido);
    insertar_entrada_.ejecutar(entrada, nuevo.id);
  }
  hubo_cambios_ = true;
  return Estado::kCorrecto;
}

Estado Almacen::borrar(const Archivo& archivo, const Registro& leido) {
  ultimo_id();
  if (!borrar_registro_.ejecutar(leido.id, archivo.id, compactar(leido.datos))) {
    return Estado::kConflicto;
  }
  for (std::size_t llave = 0; llave < archivo.estructura.llaves.size(); ++llave) {
    quitar_entrada(entrada_de(archivo, llave, leido), leido);
  }
  hubo_cambios_ = hubo_bajas_ = true;
  return Estado::kCorrecto;
}

}  // namespace zun::gestor
