// The money-laundering control. This one sets no limits, so it lets every operation pass.
#include "suite/sin_efecto.h"

namespace zun::suite {
namespace {

const Alta<SinEfecto<2>> kOlavr03r{"OLAVR03r"};

}  // namespace
}  // namespace zun::suite
