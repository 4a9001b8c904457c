"""Prints docs/registros.md with its tables made afresh from the structs.

It runs inside gdb, and reads every position and length from the compiler's debug information:
- under a mark `<!-- source Record -->` goes a table of the fields of that record;
- in the table under the mark `<!-- campos -->`, a row that links a type as [`Type`](../source)
  gets that type's length and kind in its last two columns.
It fails if the page names some parameter of a program of include/zundaliveras.h nowhere, or if it
meets a field type whose kind it does not know.
"""
import pathlib
import re
import subprocess
import sys
import tempfile

import gdb

MARCA_Y_TABLA = re.compile(r"^(<!-- (\S+) (\w+) -->\n)(?:\|.*\n)*", re.MULTILINE)
CAMPOS = re.compile(r"^<!-- campos -->\n(?:\|.*\n)*", re.MULTILINE)
TIPO_ENLAZADO = re.compile(r"^(\|.* \[`([^`]+)`\]\(\.\./(\S+)\) \|).*$", re.MULTILINE)

# The field types, by how their names start. Any other type is a record, and is opened up.
CLASES = {
    "zun::Texto<": "text",
    "zun::Digitos<": "digits",
    "zun::DigitosConSigno<": "signed digits",
    "zun::Fecha": "date",
    "zun::Hora": "time",
    "zun::Binario<": "binary",
}


class Fallo(Exception):
    pass


def clase_de(tipo):
    """The kind of a field type, or None for a record."""
    nombre = tipo.name or ""
    if nombre.startswith("std::array<"):
        elemento = tipo.template_argument(0).strip_typedefs()
        if not (clase := clase_de(elemento)):
            raise Fallo(f"no kind for the elements of {nombre}")
        return f"{tipo.sizeof // elemento.sizeof} × {clase}"
    if nombre.startswith("zun::Empacado<"):
        return f"packed, {tipo.template_argument(0)} digits"
    if nombre.startswith("zun::CampoImporte<"):
        con_signo = str(tipo.template_argument(0)) == "zun::Signo::kCon"
        return "amount" if con_signo else "unsigned amount"
    return next((clase for inicio, clase in CLASES.items() if nombre.startswith(inicio)), None)


def filas_de(registro, inicio=0, prefijo=""):
    if registro.code != gdb.TYPE_CODE_STRUCT:
        raise Fallo(f"no kind for {registro}, the type of `{prefijo.rstrip('.')}`")
    for campo in registro.fields():
        if campo.name.startswith("reservado_"):
            continue
        tipo = campo.type.strip_typedefs()
        posicion = inicio + campo.bitpos // 8
        if clase := clase_de(tipo):
            yield f"| {posicion} | {tipo.sizeof} | {clase} | `{prefijo}{campo.name}` |\n"
        else:
            yield from filas_de(tipo, posicion, f"{prefijo}{campo.name}.")


def tabla_de(fuente, nombre, tipo):
    registro = tipo.strip_typedefs()
    titulo = f"field of [`{nombre}`](../{fuente}), {registro.sizeof} bytes"
    cabecera = f"| position | length | kind | {titulo} |\n|--:|--:|---|---|\n"
    return cabecera + "".join(filas_de(registro))


def longitud_y_clase(_fuente, nombre, tipo):
    """A record that is all reserved space holds what its callers put there."""
    tipos = [tipo]
    while tipos[-1].code == gdb.TYPE_CODE_TYPEDEF:
        tipos.append(tipos[-1].target())
    reservado = any(t.name == "zun::Reservado" for t in tipos)
    if not (clase := "record" if reservado else clase_de(tipos[-1].strip_typedefs())):
        raise Fallo(f"no kind for {nombre}")
    return f" {tipo.sizeof} | {clase} |"


def describir(pedidos):
    """Describes the type of each (source, name, how) asked for, as how(source, name, type). The
    headers make one unit, and each other source a unit of its own, since two of those may define
    the same names. The units compile side by side."""
    unidades = {}
    for pedido in pedidos:
        fuente = pedido[0]
        unidades.setdefault(fuente if fuente.endswith(".cpp") else "", []).append(pedido)
    descritos = {}
    with tempfile.TemporaryDirectory() as carpeta:
        compilaciones = []
        for i, unidad in enumerate(unidades.values()):
            programa = "".join(f'#include "{f}"\n' for f in dict.fromkeys(f for f, _, _ in unidad))
            programa += "".join(f"zun::{n} dato_{j};\n" for j, (_, n, _) in enumerate(unidad))
            objeto = f"{carpeta}/{i}.o"
            orden = ["g++", "-std=c++20", "-g", "-I.", "-xc++", "-c", "-", "-o", objeto]
            compilacion = subprocess.Popen(orden, stdin=subprocess.PIPE, text=True)
            compilacion.stdin.write(programa)
            compilacion.stdin.close()
            compilaciones.append((compilacion, objeto, unidad))
        if not all([compilacion.wait() == 0 for compilacion, _, _ in compilaciones]):
            raise Fallo("the structs do not compile")
        for _, objeto, unidad in compilaciones:
            gdb.execute(f"file {objeto}", to_string=True)
            for j, (fuente, nombre, como) in enumerate(unidad):
                tipo = gdb.parse_and_eval(f"dato_{j}").type
                descritos[fuente, nombre] = como(fuente, nombre, tipo)
    return descritos


def comprobar_parametros(pagina):
    cabecera = pathlib.Path("include/zundaliveras.h").read_text(encoding="utf-8")
    listas = re.findall(r"^int O\w+\(([^)]*)\);", cabecera, re.MULTILINE)
    nombres = {nombre for lista in listas for nombre in re.findall(r"void\* (\w+)", lista)}
    if faltan := sorted(nombre for nombre in nombres if f"`{nombre}`" not in pagina):
        raise Fallo("docs/registros.md names no parameter " + ", ".join(faltan))


def pagina_nueva():
    pagina = pathlib.Path("docs/registros.md").read_text(encoding="utf-8")
    pedidos = [(fuente, nombre, tabla_de) for _, fuente, nombre in MARCA_Y_TABLA.findall(pagina)]
    for tabla in CAMPOS.findall(pagina):
        pedidos += [(f, n, longitud_y_clase) for _, n, f in TIPO_ENLAZADO.findall(tabla)]
    descritos = describir(pedidos)

    pagina = MARCA_Y_TABLA.sub(lambda m: m[1] + descritos[m[2], m[3]], pagina)
    pagina = CAMPOS.sub(
        lambda m: TIPO_ENLAZADO.sub(lambda fila: fila[1] + descritos[fila[3], fila[2]], m[0]),
        pagina)
    comprobar_parametros(pagina)
    return pagina


try:
    print(pagina_nueva(), end="")
except Fallo as fallo:
    print(fallo, file=sys.stderr)
    gdb.execute("quit 1")
