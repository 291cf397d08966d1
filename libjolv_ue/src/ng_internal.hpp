// Internal limits of the naming-rule class (tests lower the pass bound).
#pragma once

namespace jolv {
namespace ue {

// Passes of the id loops of counter and append mode before they give up with 1.
int& id_pass_limit();

constexpr unsigned kCounterIdLimit = 99;  // characters of an id made in counter mode
constexpr unsigned kAppendIdLimit = 128;  // characters of an old id and of an id made in append mode
constexpr unsigned kPrefixLimit = 99;     // characters of the id prefix and of the prefixed format

}  // namespace ue
}  // namespace jolv
