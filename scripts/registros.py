"""Prints docs/registros.md with a fresh table under each mark `<!-- source Record -->`.

It runs inside gdb, and reads every position and length from the compiler's debug information.
"""
import pathlib
import re
import subprocess
import tempfile

import gdb

MARCA_Y_TABLA = re.compile(r"^(<!-- (\S+) (\w+) -->\n)(?:\|.*\n)*", re.MULTILINE)

# The field types, by how their names start. Any other type is a record, and is opened up.
CLASES = {
    "zun::Texto<": "text",
    "zun::Digitos<": "digits",
    "zun::DigitosConSigno<": "signed digits",
    "zun::Fecha": "date",
    "zun::Hora": "time",
    "zun::Empacado<": "packed",
    "zun::CampoImporte<(zun::Signo)0>": "unsigned amount",
    "zun::CampoImporte<(zun::Signo)1>": "amount",
    "zun::Binario<": "binary",
}


def clase_de(tipo):
    if tipo.name.startswith("std::array<"):
        elemento = tipo.template_argument(0).strip_typedefs()
        return f"{tipo.sizeof // elemento.sizeof} × {clase_de(elemento)}"
    return next((clase for inicio, clase in CLASES.items() if tipo.name.startswith(inicio)), None)


def filas_de(registro, inicio=0, prefijo=""):
    for campo in registro.fields():
        if campo.name.startswith("reservado_"):
            continue
        tipo = campo.type.strip_typedefs()
        posicion = inicio + campo.bitpos // 8
        if clase := clase_de(tipo):
            yield f"| {posicion} | {tipo.sizeof} | {clase} | `{prefijo}{campo.name}` |\n"
        else:
            yield from filas_de(tipo, posicion, f"{prefijo}{campo.name}.")


def con_tabla_nueva(hallazgo):
    marca, fuente, nombre = hallazgo.groups()
    registro = gdb.parse_and_eval(f"un_{nombre}").type.strip_typedefs()
    titulo = f"field of [`{nombre}`](../{fuente}), {registro.sizeof} bytes"
    cabecera = f"| position | length | kind | {titulo} |\n|--:|--:|---|---|\n"
    return marca + cabecera + "".join(filas_de(registro))


pagina = pathlib.Path("docs/registros.md").read_text(encoding="utf-8")
programa = "".join(
    f'#include "{fuente}"\nzun::{nombre} un_{nombre};\n'
    for _, fuente, nombre in MARCA_Y_TABLA.findall(pagina)
)
with tempfile.NamedTemporaryFile(suffix=".o") as objeto:
    orden = "g++ -std=c++20 -g -I. -xc++ -c - -o".split()
    subprocess.run([*orden, objeto.name], input=programa, text=True, check=True)
    gdb.execute(f"file {objeto.name}", to_string=True)
    print(MARCA_Y_TABLA.sub(con_tabla_nueva, pagina), end="")
