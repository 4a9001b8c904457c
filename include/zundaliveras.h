/* Zundaliveras: the member-contribution module.
 *
 * Every program takes one pointer per parameter, to a record or field of fixed layout, and the
 * session's common area first. It reports through its parameters, not through its return code: a
 * file-access program in cod_retorno, the others in IND-CANCELACION of the common area. A return
 * code of -1 means that the call itself could not be made; a message on stderr says why.
 *
 * A process is one station. Call from one thread at a time, and do not carry on in the child of a
 * fork once the library has been used. */
#ifndef ZUNDALIVERAS_H
#define ZUNDALIVERAS_H

#ifdef __cplusplus
extern "C" {
#endif
#pragma GCC visibility push(default)

/* Calls any program by name, in any letter case: the module's, a neighbour's, or "_BTRV".
   Returns the program's return code, or -1 (with a message on stderr) for an unknown name
   or a wrong number of arguments. */
int zun_llamar(const char* nombre, int cuantos, void** argumentos);

/* Unloads a program: its next call starts from fresh working storage. */
void zun_cancelar(const char* nombre);

/* Puts the caller's own program in the place of a name; NULL puts the built-in one back.
   A call of that same name made while the replacement runs reaches the built-in one. */
typedef int (*zun_programa)(void* contexto, int cuantos, void** argumentos);
void zun_sustituir(const char* nombre, zun_programa programa, void* contexto);

/* Contribution file access. */
int OZUNA01(void* area_comun, void* cod_funcion, void* parametro, void* cod_retorno,
            void* num_llave, void* ind_acceso);
int OZUNA02(void* area_comun, void* cod_funcion, void* cuenta, void* cod_retorno, void* num_llave,
            void* ind_acceso);
int OZUNA03(void* area_comun, void* cod_funcion, void* movimiento, void* llave_1, void* cod_retorno,
            void* num_llave, void* ind_acceso);
int OZUNA04(void* area_comun, void* cod_funcion, void* trabajo, void* cod_retorno, void* num_llave,
            void* ind_acceso);
int OZUNA05(void* area_comun, void* cod_funcion, void* trabajo, void* cod_retorno, void* num_llave,
            void* ind_acceso);
int OZUNA10(void* area_comun, void* cod_funcion, void* detalle, void* llave_1, void* llave_2,
            void* llave_3, void* cod_retorno, void* num_llave, void* ind_acceso);
int OZUNA11(void* area_comun, void* cod_funcion, void* registro, void* cod_retorno, void* num_llave,
            void* ind_acceso);
int OZUNA12(void* area_comun, void* cod_funcion, void* movimiento, void* llave_1, void* cod_retorno,
            void* num_llave, void* ind_acceso);
int OZUNA13(void* area_comun, void* cod_funcion, void* cuenta, void* cod_retorno, void* num_llave,
            void* ind_acceso);
int OZUNA14(void* area_comun, void* cod_funcion, void* registro, void* cod_retorno, void* num_llave,
            void* ind_acceso);
int OZUNA15(void* area_comun, void* cod_funcion, void* registro, void* cod_retorno, void* num_llave,
            void* ind_acceso);
int OZUNA16(void* area_comun, void* cod_funcion, void* registro, void* cod_retorno, void* num_llave,
            void* ind_acceso);
int OZUNA17(void* area_comun, void* cod_funcion, void* registro, void* cod_retorno, void* num_llave,
            void* ind_acceso);
int OZUNA18(void* area_comun, void* cod_funcion, void* registro, void* cod_retorno, void* num_llave,
            void* ind_acceso);
int OZUNR01(void* area_comun, void* nombre, void* nombre_catalogo, void* ruta,
            void* longitud_registro, void* tamano_pagina, void* resultado);

/* Welfare file access. */
int OPREA01(void* area_comun, void* cod_funcion, void* parametro, void* cod_retorno,
            void* num_llave, void* ind_acceso);
int OPREA02(void* area_comun, void* cod_funcion, void* cuenta, void* cod_retorno, void* num_llave,
            void* ind_acceso);
int OPREA03(void* area_comun, void* cod_funcion, void* movimiento, void* llave_1, void* cod_retorno,
            void* num_llave, void* ind_acceso);
int OPREA05(void* area_comun, void* cod_funcion, void* trabajo, void* cod_retorno, void* num_llave,
            void* ind_acceso);
int OPREA10(void* area_comun, void* cod_funcion, void* registro, void* cod_retorno, void* num_llave,
            void* ind_acceso);
int OPRER01(void* area_comun, void* nombre, void* nombre_catalogo, void* ruta,
            void* longitud_registro, void* tamano_pagina, void* resultado);

/* Teller operations. */
int OZUNR02(void* area_comun, void* operacion_caja, void* tipo_operacion, void* sin_uso_4,
            void* sin_uso_5, void* llave_cuenta, void* sin_uso_7);
int OZUNR05(void* area_comun, void* operacion_caja, void* tipo_operacion, void* cliente);
int OZUNR06(void* area_comun, void* operacion_caja, void* tipo_operacion, void* cliente,
            void* moneda, void* texto_detalle);
int OZUNR08(void* area_comun, void* operacion_caja, void* tipo_operacion, void* cliente,
            void* parametro, void* cuenta, void* moneda);
int OZUNR12(void* area_comun, void* operacion_caja, void* tipo_operacion, void* cliente,
            void* parametro, void* cuenta, void* moneda);
int OPRER08(void* area_comun, void* operacion_caja, void* tipo_operacion, void* cliente,
            void* parametro, void* cuenta, void* moneda);
int OPRER12(void* area_comun, void* operacion_caja, void* tipo_operacion, void* cliente,
            void* parametro, void* cuenta, void* moneda);

/* Forms, receipts and the voucher. */
int OZUNR09(void* area_comun, void* operacion_caja, void* tipo_operacion, void* cliente,
            void* parametro, void* cuenta, void* moneda);
int OZUNR28(void* area_comun, void* operacion_caja, void* tipo_operacion, void* cliente,
            void* parametro, void* cuenta, void* moneda, void* num_comprobante);
int OZUNR31(void* area_comun, void* operacion_caja, void* tipo_operacion, void* cliente,
            void* parametro, void* cuenta, void* moneda);
int OPRER09(void* area_comun, void* operacion_caja, void* tipo_operacion, void* cliente,
            void* parametro, void* cuenta, void* moneda);
int OPRER32(void* area_comun, void* operacion_caja, void* tipo_operacion, void* cliente,
            void* parametro, void* cuenta, void* moneda);

/* Batch processing. OPRET09 is a second name of OPRET09A. */
int OZUNT10A(void* area_comun);
int OZUNT11A(void* area_comun);
int OPRET09A(void* area_comun);
int OPRET09(void* area_comun);
int OPRER15(void* area_comun, void* nombre_trabajo);

/* Reports and statements. OZUNT03 is a second name of OZUNT03A. */
int OZUNR10(void* area_comun, void* ind_orden_codigo, void* ind_orden_nombre);
int OZUNR11(void* area_comun, void* llave_cuenta_socio, void* opciones_estado);
int OZUNR23(void* area_comun, void* fecha_desde, void* fecha_hasta, void* ind_detalle_por_fecha,
            void* ind_por_oficina, void* tipo_movimiento_filtro, void* ind_sin_uso,
            void* ind_total_por_socio, void* ind_resumen, void* ind_orden_oficina);
int OZUNR24(void* area_comun, void* fecha_desde, void* fecha_hasta, void* ind_detalle_por_fecha,
            void* ind_por_oficina, void* tipo_movimiento_filtro, void* ind_sin_uso,
            void* ind_total_por_socio, void* ind_resumen, void* ind_orden_oficina);
int OZUNT03A(void* area_comun, void* ind_orden_codigo, void* ind_orden_nombre, void* fecha_corte);
int OZUNT03(void* area_comun, void* ind_orden_codigo, void* ind_orden_nombre, void* fecha_corte);
int OPRER10(void* area_comun, void* ind_orden_prevision, void* sin_uso, void* filtro_saldo,
            void* anio_seleccion);
int OPRER11(void* area_comun, void* llave_cuenta_socio, void* opciones_estado);
int OPRER25(void* area_comun, void* ind_orden_codigo, void* sin_uso);

/* Account maintenance. */
int OZUNR25(void* area_comun, void* llave_cuenta_socio, void* codigo_socio_nuevo);
int OZUNR30(void* area_comun, void* llave_cuenta_socio, void* codigo_socio_nuevo);
int OZUNA10R(void* area_comun);
int OPRER30(void* area_comun, void* llave_cuenta_socio, void* codigo_socio_nuevo);
int OPRER31(void* area_comun, void* llave_cuenta_socio, void* codigo_socio_nuevo);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
