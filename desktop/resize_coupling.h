#pragma once
// The resize dialog's rules, without the dialog: how its edits read and how, with "Aspect ratio"
// checked, a typed side sets the other.

#include <optional>
#include <string>
#include <string_view>

namespace mondoray {

// The integer an edit holds: optional blanks before an optional sign and decimal digits, within
// 32 bits; 0 for anything else (an empty edit included).
int EditValue(std::string_view text);

// The other side for a typed side of the given text, keeping the proportion of the picture's
// sides: Round(typed x otherSide / thisSide), the product in 64 bits, the quotient in floating
// point, ties to even, the result limited to 0 .. 2147483647. Nothing while either side of the
// picture is 0 or less.
std::optional<std::string> CoupledSide(std::string_view typed, int thisSide, int otherSide);

}  // namespace mondoray
