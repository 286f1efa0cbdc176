/*
 * Splits dotted OID text on dots into arcs, checks that each arc is digits without a leading zero,
 * then checks the first two arcs.
 */
#include "modules/ocsp_request/oid_syntax.h"

#include <vector>

namespace ocspreq {

bool IsDottedOid(std::string_view text) {
  if (text.empty() || text.size() > kMaxOidTextLength) return false;
  std::vector<std::string_view> arcs;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    const std::string_view arc =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // An empty arc rejects ".1", "1." and "1..2".
    if (arc.empty()) return false;
    for (const char c : arc) {
      if (c < '0' || c > '9') return false;
    }
    if (arc.size() > 1 && arc[0] == '0') return false;
    arcs.push_back(arc);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (arcs.size() < 2) return false;
  if (arcs[0].size() != 1 || arcs[0][0] > '2') return false;
  // Below 40 under the arcs 0 and 1: one digit, or two digits below "40".
  if (arcs[0][0] != '2' && (arcs[1].size() > 2 || (arcs[1].size() == 2 && arcs[1][0] >= '4'))) {
    return false;
  }
  return true;
}

}  // namespace ocspreq
