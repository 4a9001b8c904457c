/*
 * Converts text between UTF-8 and two single-byte code pages through tables of 128 characters, one
 * for each byte from 80 to FF. Bytes below 80 are the same on both sides and are copied as they
 * are. The literal operators search a table for a character's place, while `a_utf8` goes the other
 * way and indexes the Windows-1252 table by the byte. Upper-casing works in place on single bytes.
 */
#include "plataforma/caracteres.h"

#include <algorithm>
#include <cassert>

namespace zun {
namespace {

// The characters of bytes 80 to FF in each code page.
constexpr std::u16string_view kWindows1252 =
    u"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿"
    u"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ";
constexpr std::u16string_view kPagina850 =
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜø£Ø×ƒáíóúñÑªº¿®¬½¼¡«»░▒▓│┤ÁÂÀ©╣║╗╝¢¥┐"
    u"└┴┬├─┼ãÃ╚╔╩╦╠═╬¤ðÐÊËÈıÍÎÏ┘┌█▄¦Ì▀ÓßÔÒõÕµþÞÚÛÙýÝ¯´\u00AD±‗¾¶§÷¸°¨·¹³²■\u00A0";
static_assert(kWindows1252.size() == 0x80 && kPagina850.size() == 0x80);

// Takes only characters from 80 up, since it writes at least two bytes: ñ (F1) becomes C3 B1, and
// € (20AC) becomes E2 82 AC.
void agregar_en_utf8(std::string& texto, char16_t caracter) {
  if (caracter < 0x800) {
    texto += static_cast<char>(0xC0 | caracter >> 6);
  } else {
    texto += static_cast<char>(0xE0 | caracter >> 12);
    texto += static_cast<char>(0x80 | (caracter >> 6 & 0x3F));
  }
  texto += static_cast<char>(0x80 | (caracter & 0x3F));
}

/// Requires valid UTF-8 whose characters the code page has.
std::string de_utf8(std::string_view utf8, std::u16string_view pagina) {
  std::string texto;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto inicial = static_cast<unsigned char>(utf8[i++]);
    if (inicial < 0x80) {
      texto += static_cast<char>(inicial);
      continue;
    }
    // The mask also serves the leads of three bytes, E0 to EF, because their bit 0x10 is clear.
    int caracter = inicial & 0x1F;
    for (int resto = inicial < 0xE0 ? 1 : 2; resto > 0; --resto) {
      caracter = caracter << 6 | (utf8[i++] & 0x3F);
    }
    const std::size_t lugar = pagina.find(static_cast<char16_t>(caracter));
    assert(lugar != std::u16string_view::npos);
    // In code page 850, ñ is at index 0x24 of the table, so it becomes byte A4.
    texto += static_cast<char>(0x80 + lugar);
  }
  return texto;
}

}  // namespace

std::string operator""_ansi(const char* utf8, std::size_t longitud) {
  return de_utf8({utf8, longitud}, kWindows1252);
}

std::string operator""_oem(const char* utf8, std::size_t longitud) {
  return de_utf8({utf8, longitud}, kPagina850);
}

std::string a_utf8(std::string_view ansi) {
  std::string texto;
  for (const char c : ansi) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      texto += c;
    } else {
      agregar_en_utf8(texto, kWindows1252[byte - 0x80U]);
    }
  }
  return texto;
}

void poner_en_mayusculas(std::span<char> texto) {
  std::ranges::transform(texto, texto.begin(), mayuscula);
}

std::string en_mayusculas(std::string_view texto) {
  std::string copia(texto);
  poner_en_mayusculas(copia);
  return copia;
}

}  // namespace zun
