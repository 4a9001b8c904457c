#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "plataforma/btrv.h"
#include "plataforma/campos.h"
#include "plataforma/fecha.h"

namespace zun {

/// The code of the national currency. Its name and symbol are in the common area, not in the
/// currency table.
inline constexpr std::string_view kMonedaNacional = "000";

/// The two lines that head a page.
struct CabeceraInstitucion {
  Texto<44> primera;
  Texto<44> segunda;
};

/// The operator's session. The front end owns and fills it, and every program gets it first.
struct AreaComun {
  Texto<4> cod_proceso_especial;  ///< "REIM" keeps OZUNA01 from removing its files.
  Texto<1> ind_transaccion;       ///< "2": a payroll's transaction is its caller's matter.
  Digitos<6> funcion_guardada;
  Texto<8> cod_oficina;
  Reservado<4> reservado_19;
  Texto<1> ind_lectura_auxiliar;  ///< "|" lets OZUNA01 read from its cache.
  Texto<4> cod_agencia;
  Reservado<70> reservado_28;
  Fecha fecha_proceso;  ///< The business date.
  Reservado<8> reservado_106;
  Fecha fecha_diario;
  Texto<1> modo_practica;  ///< "1" production, "2" practice.
  Texto<42> argumento_mensaje;
  Digitos<8> cod_usuario;
  Reservado<8> reservado_173;
  Digitos<8> num_terminal;
  Texto<15> num_ruc;
  Reservado<12> reservado_204;
  CabeceraInstitucion cabecera_institucion;
  Texto<40> nombre_empresa;
  Reservado<19> reservado_344;
  Texto<15> programa_origen;
  Texto<100> titulo_opcion;
  Texto<4> cod_spool;
  Reservado<117> reservado_482;
  Texto<80> switches_integra5;
  Texto<80> activa_integra5;
  Reservado<240> reservado_759;
  Texto<80> nombre_proceso;
  Reservado<80> reservado_1079;
  Texto<80> orden_auxiliares;
  Texto<80> programa_invocador;
  Reservado<19> reservado_1319;
  Texto<1> unidad_textos;  ///< Drive of the text copies and temporary files.
  Reservado<1> reservado_1339;
  Digitos<4> formato_pagina;
  Digitos<4> lineas_por_pagina;
  Digitos<4> formato_angosto;
  Digitos<4> lineas_angosto;
  Digitos<4> formato_ancho;
  Digitos<4> lineas_ancho;
  Digitos<4> ancho_limite;
  Reservado<483> reservado_1368;
  Texto<1> formato_boleta;
  Reservado<40> reservado_1852;
  Texto<4> clave_impresion;
  Reservado<2> reservado_1896;
  Texto<35> nombre_programa_actual;
  Reservado<37> reservado_1933;
  Texto<4> cod_moneda_nacional;  ///< The national currency's symbol.
  Texto<20> descripcion_moneda_nacional;
  Reservado<65> reservado_1994;
  ClienteBtrv cliente_btrv;
  Texto<1> switch_diario;  ///< "1" both journal steps, "2" none, else INTEGRA5 only.
  Reservado<27> reservado_2077;
  Digitos<9> num_mensaje;
  Reservado<9> reservado_2113;
  Texto<1> ind_cancelacion;  ///< "0": go on.
  Texto<44> ruta_diario;
  Binario16 llave_diario;
  Binario16 longitud_diario;
  BloquePosicion posicion_diario;  ///< Shared by every program of the session.
  Texto<28> area_control_impresion;
  Reservado<470> reservado_2327;
  Binario16 longitud_mayusculas;
  Binario<char> resultado_mayusculas;
  Reservado<81> reservado_2800;
  Texto<1> ind_error_catalogo;
  Reservado<246184> reservado_2882;
  Texto<1> ind_copia_textos;  ///< "N": reports get no text copy.
  Reservado<351> reservado_249067;
  Texto<9> propietario_btrieve;
  Reservado<1032> reservado_249427;
  Texto<18> id_sesion;
  Texto<1> ind_crear_externo;  ///< "S": "Sconr776" gets to create files first.
  Digitos<5> funcion_salvada;
  Digitos<4> llave_salvada;
  DigitosConSigno<3> acceso_salvado;
  Texto<52> programa_ruta;

  bool en_practicas() const { return modo_practica == "2"; }

  /// Whether the work was refused or cancelled: the way a program tells its caller of a failure.
  bool cancelado() const { return ind_cancelacion != "0"; }
  void marcar_cancelacion() { ind_cancelacion = "1"; }
  void limpiar_cancelacion() { ind_cancelacion = "0"; }

  /// A path on the drive of the text copies, or on the current drive if none is given.
  std::string en_unidad_de_textos(std::string_view ruta) const {
    return unidad_textos.en_blanco() ? std::string(ruta) : unir(unidad_textos, ":", ruta);
  }

  /// The record manager in its nine-argument form.
  Btrv btrv() { return Btrv{cliente_btrv}; }
};
static_assert(sizeof(AreaComun) == 250'542);
static_assert(offsetof(AreaComun, fecha_proceso) == 98);
static_assert(offsetof(AreaComun, cod_usuario) == 165);
static_assert(offsetof(AreaComun, titulo_opcion) == 378);
static_assert(offsetof(AreaComun, lineas_por_pagina) == 1344);
static_assert(offsetof(AreaComun, nombre_programa_actual) == 1898);
static_assert(offsetof(AreaComun, cliente_btrv) == 2059);
static_assert(offsetof(AreaComun, ind_cancelacion) == 2122);
static_assert(offsetof(AreaComun, posicion_diario) == 2171);
static_assert(offsetof(AreaComun, id_sesion) == 250459);

}  // namespace zun
