// The call table: every program, the module's or a neighbour's, is reached through it by name, in
// any letter case. One program runs at a time, so nothing here is locked.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zun {

using Argumentos = std::span<void* const>;

/// The return code of a call that could not be made or did not come back normally.
inline constexpr int kLlamadaFallida = -1;

/// Calls a program and gives its return code. An unknown name, wrong arguments or an exception
/// give a message and `kLlamadaFallida`. The first call loads the libraries of
/// `ZUNDALIVERAS_LIBRERIAS`, whose exported functions then serve, in capitals, the names that the
/// table lacks.
int llamar_con(std::string_view nombre, Argumentos argumentos) noexcept;

/// The address under which a field or record is passed; a pointer is passed as it is.
template <class T>
void* direccion_de(T& argumento) {
  if constexpr (std::is_pointer_v<T>) {
    return const_cast<void*>(static_cast<const void*>(argumento));
  } else {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) == 1, "pass fields and records");
    return const_cast<std::remove_const_t<T>*>(&argumento);
  }
}

/// Calls a program with every argument by reference.
template <class... Campos>
int llamar(std::string_view nombre, Campos&&... campos) {
  const std::array<void*, sizeof...(Campos)> argumentos{direccion_de(campos)...};
  return llamar_con(nombre, argumentos);
}

/// Unloads a program: its next call starts from fresh working storage. A program that is running
/// is unloaded when it returns.
void cancelar(std::string_view nombre) noexcept;

/// Calls a program and unloads it.
template <class... Campos>
int llamar_y_cancelar(std::string_view nombre, Campos&&... campos) {
  const int retorno = llamar(nombre, campos...);
  cancelar(nombre);
  return retorno;
}

/// Whether a call of this name would reach a program. Asked before calling an optional one.
bool hay_programa(std::string_view nombre);

/// Puts another program in the place of a name; an empty one puts the built-in one back. A call
/// of that same name made while the replacement runs reaches the built-in one.
void sustituir(std::string_view nombre, std::function<int(Argumentos)> programa);

/// Has `al_volver` run each time that a call made from outside every program returns: that of a
/// front end, say, but not the calls that a program makes, nor those of a replacement it reaches.
/// It must not throw. Entered once, when the program that needs it is.
void al_volver_de_fuera(std::function<void()> al_volver);

/// Ends the process at once: no program regains control and no file is closed.
[[noreturn]] void detener_ejecucion(int codigo);

/// Unloads every program and drops every replacement, as in a new process. For tests.
void reiniciar_programas();

/// The type of a parameter that a program accepts and never reads; it may be NULL.
struct SinUso {};

/// A program in memory. It answers none to leave the return code of the last program it called.
using ProgramaCargado = std::function<std::optional<int>(Argumentos)>;

/// Enters a built-in program in the table; `cargar` makes its working storage.
void dar_de_alta(std::string_view nombre, std::function<ProgramaCargado()> cargar);

/// Gives a program a second name, which shares its working storage and its replacement.
void dar_segundo_nombre(std::string_view nombre, std::string_view segundo);

/// Refuses the call in progress: `llamar_con` reports it.
[[noreturn]] void rechazar_argumentos(std::size_t esperados, std::size_t recibidos);

/// Argument `i` as its field or record; refuses the call if it is NULL.
void* argumento_presente(Argumentos argumentos, std::size_t i);
template <class T>
T& argumento(Argumentos argumentos, std::size_t i) {
  return *static_cast<T*>(argumento_presente(argumentos, i));
}

/// Enters a class in the call table, as a constant beside it:
///
///     const Alta<Ozunr08> kAlta{"OZUNR08"};
///
/// An object is made, from `datos`, at the first call and destroyed by a cancel. Its `ejecutar`
/// takes a reference per parameter, or `Argumentos` to sort them out itself, and returns its
/// return code, or nothing to leave that of the last program it called.
template <class Programa>
class Alta {
 public:
  template <class... Datos>
  explicit Alta(std::string_view nombre, Datos... datos) {
    dar_de_alta(nombre, [datos...]() -> ProgramaCargado {
      return [programa = std::make_shared<Programa>(datos...)](Argumentos argumentos) {
        return entrar(*programa, &Programa::ejecutar, argumentos);
      };
    });
  }

 private:
  template <class Parametro>
  static Parametro convertir(Argumentos argumentos, std::size_t i) {
    if constexpr (std::is_same_v<Parametro, SinUso>) {
      return {};
    } else if constexpr (std::is_same_v<Parametro, Argumentos>) {
      return argumentos;
    } else {
      return argumento<std::remove_reference_t<Parametro>>(argumentos, i);
    }
  }

  template <class Retorno, class Clase, class... Parametros>
  static std::optional<int> entrar(Programa& programa, Retorno (Clase::*entrada)(Parametros...),
                                   Argumentos argumentos) {
    constexpr bool kLibre = (std::is_same_v<Parametros, Argumentos> || ...);
    if (!kLibre && argumentos.size() != sizeof...(Parametros)) {
      rechazar_argumentos(sizeof...(Parametros), argumentos.size());
    }
    const auto ejecutar = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (programa.*entrada)(convertir<Parametros>(argumentos, I)...);
    };
    if constexpr (std::is_void_v<Retorno>) {
      ejecutar(std::index_sequence_for<Parametros...>{});
      return std::nullopt;
    } else {
      return ejecutar(std::index_sequence_for<Parametros...>{});
    }
  }
};

/// Gives a program its second name, as a constant after its `Alta`.
struct SegundoNombre {
  SegundoNombre(std::string_view nombre, std::string_view segundo) {
    dar_segundo_nombre(nombre, segundo);
  }
};

}  // namespace zun
