// The exported functions. Each goes through the call table like any other call, so that a
// replacement holds for the front end too.
#include "zundaliveras.h"

#include <cstddef>
#include <vector>

#include "plataforma/ajustes.h"
#include "plataforma/llamadas.h"

// The count is checked before the cast, where -1 would turn into a huge size. A null argument list
// is accepted with a count of 0, for a program without parameters.
int zun_llamar(const char* nombre, int cuantos, void** argumentos) {
  if (nombre == nullptr || cuantos < 0 || (argumentos == nullptr && cuantos > 0)) {
    zun::avisar("zun_llamar needs a name and its arguments");
    return zun::kLlamadaFallida;
  }
  return zun::llamar_con(nombre, {argumentos, static_cast<std::size_t>(cuantos)});
}

// A null name is ignored without a message.
void zun_cancelar(const char* nombre) {
  if (nombre != nullptr) zun::cancelar(nombre);
}

// Exceptions derived from std::exception are reported here instead of crossing the C interface.
// The context pointer is kept as given, so what it points to must outlive the replacement.
void zun_sustituir(const char* nombre, zun_programa programa, void* contexto) try {
  if (nombre == nullptr) return;
  // Passed on as null rather than wrapped, since the wrapper below would call a null pointer.
  if (programa == nullptr) return zun::sustituir(nombre, nullptr);
  zun::sustituir(nombre, [programa, contexto](zun::Argumentos argumentos) {
    // The callback takes a list it may write to, so it gets a copy: changing an entry leaves the
    // caller's list alone, while the objects pointed to are shared.
    std::vector<void*> copia(argumentos.begin(), argumentos.end());
    return programa(contexto, static_cast<int>(copia.size()), copia.data());
  });
} catch (const std::exception& error) {
  zun::avisar(error.what());
}

// ZUN_EXPORTAR(NAME, n) defines the function of a program with n parameters. The header gives them
// their names, and the compiler checks n against it.
#define ZUN_LISTA_1(tipo) tipo a1
// Each list extends the one before it. ZUN_LISTA_2(void*) gives "void* a1, void* a2" for a
// declaration; with an empty argument it gives "a1, a2" for a call.
#define ZUN_LISTA_2(tipo) ZUN_LISTA_1(tipo), tipo a2
#define ZUN_LISTA_3(tipo) ZUN_LISTA_2(tipo), tipo a3
#define ZUN_LISTA_4(tipo) ZUN_LISTA_3(tipo), tipo a4
#define ZUN_LISTA_5(tipo) ZUN_LISTA_4(tipo), tipo a5
#define ZUN_LISTA_6(tipo) ZUN_LISTA_5(tipo), tipo a6
#define ZUN_LISTA_7(tipo) ZUN_LISTA_6(tipo), tipo a7
#define ZUN_LISTA_8(tipo) ZUN_LISTA_7(tipo), tipo a8
#define ZUN_LISTA_9(tipo) ZUN_LISTA_8(tipo), tipo a9
#define ZUN_LISTA_10(tipo) ZUN_LISTA_9(tipo), tipo a10
// ZUN_EXPORTAR(OZUNR05, 4) defines OZUNR05 with four void* parameters and passes them to
// zun::llamar under the name "OZUNR05". The count must be a literal from 1 to 10, because it is
// pasted into the name of a list; a longer one needs another list above.
#define ZUN_EXPORTAR(nombre, n) \
  extern "C" int nombre(ZUN_LISTA_##n(void*)) { return zun::llamar(#nombre, ZUN_LISTA_##n()); }

// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
ZUN_EXPORTAR(OZUNA01, 6)
ZUN_EXPORTAR(OZUNA02, 6)
ZUN_EXPORTAR(OZUNA03, 7)
ZUN_EXPORTAR(OZUNA04, 6)
ZUN_EXPORTAR(OZUNA05, 6)
ZUN_EXPORTAR(OZUNA10, 9)
ZUN_EXPORTAR(OZUNA11, 6)
ZUN_EXPORTAR(OZUNA12, 7)
ZUN_EXPORTAR(OZUNA13, 6)
ZUN_EXPORTAR(OZUNA14, 6)
ZUN_EXPORTAR(OZUNA15, 6)
ZUN_EXPORTAR(OZUNA16, 6)
ZUN_EXPORTAR(OZUNA17, 6)
ZUN_EXPORTAR(OZUNA18, 6)
ZUN_EXPORTAR(OZUNR01, 7)

ZUN_EXPORTAR(OPREA01, 6)
ZUN_EXPORTAR(OPREA02, 6)
ZUN_EXPORTAR(OPREA03, 7)
ZUN_EXPORTAR(OPREA05, 6)
ZUN_EXPORTAR(OPREA10, 6)
ZUN_EXPORTAR(OPRER01, 7)

ZUN_EXPORTAR(OZUNR02, 7)
ZUN_EXPORTAR(OZUNR05, 4)
ZUN_EXPORTAR(OZUNR06, 6)
ZUN_EXPORTAR(OZUNR08, 7)
ZUN_EXPORTAR(OZUNR12, 7)
ZUN_EXPORTAR(OPRER08, 7)
ZUN_EXPORTAR(OPRER12, 7)

ZUN_EXPORTAR(OZUNR09, 7)
ZUN_EXPORTAR(OZUNR28, 8)
ZUN_EXPORTAR(OZUNR31, 7)
ZUN_EXPORTAR(OPRER09, 7)
ZUN_EXPORTAR(OPRER32, 7)

ZUN_EXPORTAR(OZUNT10A, 1)
ZUN_EXPORTAR(OZUNT11A, 1)
ZUN_EXPORTAR(OPRET09A, 1)
ZUN_EXPORTAR(OPRET09, 1)
ZUN_EXPORTAR(OPRER15, 2)

ZUN_EXPORTAR(OZUNR10, 3)
ZUN_EXPORTAR(OZUNR11, 3)
ZUN_EXPORTAR(OZUNR23, 10)
ZUN_EXPORTAR(OZUNR24, 10)
ZUN_EXPORTAR(OZUNT03A, 4)
ZUN_EXPORTAR(OZUNT03, 4)
ZUN_EXPORTAR(OPRER10, 5)
ZUN_EXPORTAR(OPRER11, 3)
ZUN_EXPORTAR(OPRER25, 3)

ZUN_EXPORTAR(OZUNR25, 3)
ZUN_EXPORTAR(OZUNR30, 3)
ZUN_EXPORTAR(OZUNA10R, 1)
ZUN_EXPORTAR(OPRER30, 3)
ZUN_EXPORTAR(OPRER31, 3)
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
