#include "COPYS/marco.h"

#include <cassert>
#include <exception>

#include "plataforma/llamadas.h"
#include "plataforma/reloj.h"

namespace zun {

void ParmAcceso::pedir(Operacion operacion, int llave, Modo modo) const {
  cod_funcion = numero_de(operacion);
  num_llave = llave;
  ind_acceso = numero_de(modo);
  responder(Estado::kErrorDeDisco);
}

void ParmAcceso::reponer() const {
  cod_funcion = numero_de(Operacion::kInsertar);
  num_llave = 0;
  ind_acceso = 0;
}

void Bitacora::iniciar(const AreaComun& area, Operacion en_curso) {
  const Instante inicio = ahora();
  registro_ = {.sesion_bitacora = area.id_sesion,
               .usuario_bitacora = area.cod_usuario,
               .fecha_inicio_bitacora = inicio.fecha,
               .hora_inicio_bitacora = inicio.hora,
               .titulo_bitacora = area.titulo_opcion,
               .agencia_bitacora = area.cod_agencia,
               .programa_bitacora = en_curso == Operacion::kLeerSiguiente ? Texto<20>{} : programa_,
               .terminal_bitacora = area.num_terminal,
               .modo_bitacora = area.modo_practica};
  contar(en_curso);
}

void Bitacora::contar(Operacion operacion) {
  if (operacion == Operacion::kInsertar) registro_.contador_altas.incrementar();
  if (operacion == Operacion::kActualizar) registro_.contador_cambios.incrementar();
  if (operacion == Operacion::kBorrar) registro_.contador_bajas.incrementar();
}

void Bitacora::terminar(AreaComun& area, const ParmAcceso& parm) {
  const Instante fin = ahora();
  registro_.fecha_fin_bitacora = fin.fecha;
  registro_.hora_fin_bitacora = fin.hora;
  llamar("Sconr974", area, registro_);
  parm.reponer();
  llamar("Smena04", area, parm.cod_funcion, registro_, area_menu_, parm.cod_retorno, parm.num_llave,
         parm.ind_acceso);
}

Marco::Ejecucion::Ejecucion(Marco& marco)
    : marco_(marco), excepciones_(std::uncaught_exceptions()) {}

Marco::Ejecucion::~Ejecucion() {
  if (std::uncaught_exceptions() > excepciones_) marco_.area().marcar_cancelacion();
  marco_.bitacora_.terminar(marco_.area(), marco_.parm());
}

Marco::Ejecucion Marco::iniciar(AreaComun& area) {
  area_ = &area;
  bitacora_.iniciar(area, parm().operacion());
  if (!nombre_actual_.en_blanco()) area.nombre_programa_actual = nombre_actual_;
  return Ejecucion{*this};
}

AreaComun& Marco::area() const {
  assert(area_ != nullptr);
  return *area_;
}

}  // namespace zun
