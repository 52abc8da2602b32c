#pragma once

namespace mondoray {

// base raised to exponent in extended precision. An integral exponent within the 32-bit range
// is done by repeated squaring, so anything raised to 0 is 1 (0 included); otherwise a base of
// 0 gives 0 and any other base exp(exponent * ln(base)).
long double Power(long double base, long double exponent);

}  // namespace mondoray
