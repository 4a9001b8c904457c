// The report frame. A program decides what is printed; the frame stores it as a job of the suite's
// spool, and as a text copy in the operator's folder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "COPYS/catalogo.h"
#include "COPYS/marco.h"
#include "COPYS/spool.h"
#include "plataforma/archivo_texto.h"
#include "plataforma/btrv.h"
#include "plataforma/edicion.h"
#include "plataforma/estructura.h"

namespace zun {

/// What the printer does before a line.
enum class Control {
  kSinAvance = 0,
  kSimple = 1,
  kDoble = 2,
  kCambioDeLetra = 94,
  kPaginaNueva = 99,
};

struct DatosReporte {
  std::string_view id_reporte;
  int tipo_letra_reporte;
  int ancho_reporte;
};

/// The last line of the text copy of a listing that was cut short.
inline constexpr std::string_view kListadoInterrumpido = "******* LISTADO INTERRUMPIDO *******";

/// One program's report jobs, one at a time. The first failure of a job is shown to the operator,
/// and ends it: the job takes no further line, and the program is to end its listing there.
class Reporte {
 public:
  explicit Reporte(Marco& marco) : marco_(marco) {}

  /// Opens a job under the option's title, and sets the page length in the common area. False if
  /// it could not, which has been shown: the program is to list nothing, and the job leaves no
  /// header in the spool.
  [[nodiscard]] bool abrir_reporte(const DatosReporte& datos);

  /// Lines before the first new page go to the text copy only. False once the job has failed, which
  /// has been shown; the line that failed is in the text copy, and no later one. The lines wait in
  /// the frame and are stored in groups, each with the header's counts (see `guardar_lineas`).
  [[nodiscard]] bool escribir_linea_reporte(Control control, const Linea& linea);

  /// Stores the lines that wait, and the counts of all that are stored in the job's header, in one
  /// step: on a full disk, as anywhere, both stand or neither does, so the header never gives fewer
  /// lines than the job holds. Inside a transaction of the caller's they join it. True if nothing
  /// waits; false, once shown, if the job has failed.
  [[nodiscard]] bool guardar_lineas();

  /// Says that the program has written the whole listing. A job closed without it, or one that
  /// failed, was cut short, and its text copy ends by saying so. A program that does not complete
  /// its listing has shown why, so the close of its job shows no failure.
  void completar() { completo_ = true; }

  /// Closes whatever is open, which may be nothing, and stores the job's counts in its header once
  /// its lines are stored. A text copy that cannot be written whole is removed; one that cannot be
  /// removed either is a failure.
  void cerrar_reporte();

  /// How much of the job is written. An abort takes the lines of its transaction out again, so a
  /// program that prints inside one stores its lines before the begin (`guardar_lineas`), and after
  /// the abort goes back to the counts it had then.
  struct Avance {
    std::int64_t paginas = 0;
    std::int64_t lineas = 0;
  };
  Avance avance() const { return {contador_paginas_trabajo_, contador_lineas_trabajo_}; }
  void volver_a(const Avance& avance);

  /// Writes to the text copy only, which no abort undoes.
  void escribir_en_copia(std::string_view texto) { textos_.escribir(texto); }

 private:
  struct ArchivoSpool {
    std::string_view nombre;
    std::span<char> registro;
    RutaResuelta lugar;
    ArchivoDirecto archivo;
  };

  bool abrir_trabajo(const DatosReporte& datos);
  bool abrir_lineas();
  void retirar_trabajo(bool con_copia);
  void abrir_copia();
  bool localizar(ArchivoSpool& spool);
  bool crear_spola01_si_falta();
  Estado crear_spola01();
  bool crear_spola03_si_falta();
  Estado crear(const ArchivoSpool& spool, std::vector<Llave> llaves);
  bool registrar_trabajo(const DatosReporte& datos);
  std::optional<Digitos<8>> sacar_numero(bool tras_duplicado);
  bool registrar_copia();
  void elegir_pagina(int ancho);
  bool actualizar_cabecera_spool();
  void cerrar_copia();

  bool abrir(ArchivoSpool& spool, Modo modo);
  bool operar(ArchivoSpool& spool, Operacion operacion);
  /// `correcto_o_mostrado` under the name of the spool's file, for the job's first failure alone.
  /// A failure ends the job.
  bool correcto_o_mostrado(const ArchivoSpool& spool, Operacion operacion, Estado estado);
  bool correcto_o_mostrado(std::string_view archivo, Operacion operacion, Estado estado);

  Marco& marco_;
  RegCabeceraSpool cabecera_;
  RegLineaSpool linea_;
  RegRutaTextoSpool copia_;
  ArchivoSpool spola01_{"SPOLA01", area_de(cabecera_)};
  ArchivoSpool spola02_{"SPOLA02", area_de(linea_)};
  ArchivoSpool spola03_{"SPOLA03", area_de(copia_)};
  EscritorDeTexto textos_;
  std::string ruta_copia_;     ///< Of the text copy that is open, if any.
  bool con_cabecera_ = false;  ///< The job's header is the current record of SPOLA01.
  bool fallido_ = false;       ///< A failure of the job's has been shown.
  bool completo_ = false;      ///< The program has written the whole listing.
  std::int64_t contador_paginas_trabajo_ = 0;
  std::int64_t contador_lineas_trabajo_ = 0;
  std::vector<RegLineaSpool> pendientes_;  ///< Written after the last that are stored.
  Avance guardado_;                        ///< What the stored lines and the header's counts hold.
};

}  // namespace zun
