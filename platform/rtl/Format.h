#pragma once

#include "ArgList.h"

// Formats Fmt with Args by the directives
//   "%" [index ":"] ["-"] [width] ["." precision] type
// where index, width and precision are decimal numbers or "*" (taken from the next
// argument, which must be an integer), and type is one of
//   d  decimal integer (precision: minimum digits, zero padded after the sign)
//   u  unsigned decimal integer
//   x  hexadecimal integer, capitals (precision: minimum digits)
//   e  scientific ("-d.ddddE+ddd"; precision: significant digits, default 15)
//   f  fixed ("-ddd.dd"; precision: decimals, default 2)
//   g  general, the shorter of fixed and scientific (precision: significant digits, 15)
//   n  fixed with thousand separators ("-d,ddd.dd")
//   m  money: currency amount with two decimals, thousand separators and a "$" prefix
//      ("$1,234.56", "-$1,234.56"; precision: decimals)
//   p  pointer, as sixteen hexadecimal digits
//   s  text: any kind of argument, converted as Arg::toText does (precision: maximum length)
//   %% a percent sign
// Type letters may be written in either case. A width pads with blanks on the left, or on
// the right with "-". An index sets the argument the directive and those after it use.
// A directive that is malformed, refers past the last argument, or whose type does not fit
// its argument (text for "%d", an object for "%f") raises EConvertError
// "Format '<fmt>' invalid or incompatible with argument"; nothing is undefined, since format
// texts also come from files.
//
// The details:
// - The index counts from 0 ("%1:s" is the second argument); "%:s" without a number is
//   malformed. "*" takes the argument at the current position and moves past it, so
//   "%*.*f" takes width, precision and value in that order.
// - d, u and x take an Integer argument only; e, f, g, n and m an Extended or a Currency
//   (not an Integer); p a Pointer only; s any argument.
// - u and x show a negative value that fits 32 bits as its 32-bit two's complement
//   ("%x" of -1 is "FFFFFFFF"), any other negative value as its 64-bit one.
// - Precision of e and g is kept within 1..18 significant digits, of f, n and m within 0..18
//   decimals; a larger one is used as 18. "." without a number is precision 0.
// - A negative width from "*" pads on the right, as "-" does; a negative precision from "*"
//   counts as none.
// - Width and precision are limited to MaxFormatWidth: a larger one (as "%999999999d" from a
//   file) raises the error above rather than build a huge text.
// - f, n and m show a Currency exactly from its four decimals (rounded half away from zero);
//   an Extended is rounded correctly from its binary value. A value that rounds to zero shows
//   no minus sign. NaN and the infinities show as "NAN", "INF" and "-INF" in every number
//   form; the fixed forms never switch to an exponent.
constexpr int MaxFormatWidth = 4096;

QString Format(const QString &fmt, const ArgList &args);
