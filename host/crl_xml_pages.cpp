/*
 * Builds the text of the single window (0, 0xFFFFFFFF) out of XmlWindow pages. The first page
 * gives the header, up to the list's opening tag, and the entry total. Each later page must begin
 * with that same header. Every page must end with the footer, which is cut off and written once at
 * the end.
 */
#include "host/crl_xml_pages.h"

#include <algorithm>
#include <cstdlib>

namespace krohost {

namespace {

constexpr char kListStart[] = "\n<CRLEntries>\n";
constexpr char kFooter[] = "\n</CRLEntries>\n\n</CRL>\n\n";
constexpr char kEntryStart[] = "\n<CRLEntry>\n";
constexpr char kTotal[] = "<EntriesTotal val=\"";

// Counts entry openings that begin before `to`; searching again from at + 1 finds each opening
// once.
size_t CountEntries(const std::string& text, size_t from, size_t to) {
  size_t count = 0;
  for (size_t at = text.find(kEntryStart, from); at != std::string::npos && at < to;
       at = text.find(kEntryStart, at + 1)) {
    ++count;
  }
  return count;
}

bool EndsWithFooter(const std::string& text) {
  const size_t n = sizeof(kFooter) - 1;
  return text.size() >= n && text.compare(text.size() - n, n, kFooter) == 0;
}

}  // namespace

kroStatus WriteCrlXmlPaged(const CrlReader& crl, int32_t handle, uint32_t pageEntries,
                           const std::function<bool(std::string_view)>& write,
                           const std::function<void(uint64_t, uint64_t)>& progress) {
  // With zero entries per page, `first` would never advance.
  if (pageEntries == 0) pageEntries = 1;
  const size_t footerSize = sizeof(kFooter) - 1;
  std::string header;
  uint64_t total = 0;
  uint64_t written = 0;
  // `first` runs in 64 bits, so the step past the last 32-bit index ends the loop instead of
  // wrapping; with 16384 per page the windows are 0–16383, 16384–32767, and so on.
  for (uint64_t first = 0; first <= 0xFFFFFFFFu; first += pageEntries) {
    const uint64_t last = std::min<uint64_t>(first + pageEntries - 1, 0xFFFFFFFFu);
    std::string page;
    const kroStatus status = crl.XmlWindow(handle, static_cast<uint32_t>(first),
                                           static_cast<uint32_t>(last), &page);
    if (status != KRO_OK) return status;
    if (!EndsWithFooter(page)) return KRO_E_DECODE;
    if (first == 0) {
      // The header runs to the list's start after the total.
      const size_t totalAt = page.find(kTotal);
      const size_t listAt = totalAt == std::string::npos ? totalAt : page.find(kListStart, totalAt);
      if (listAt == std::string::npos) return KRO_E_DECODE;
      header = page.substr(0, listAt + sizeof(kListStart) - 1);
      // totalAt was found here, since listAt was found after it.
      total = std::strtoull(page.c_str() + totalAt + sizeof(kTotal) - 1, nullptr, 10);
      if (!write(header)) return KRO_E_FAILED;
    } else if (page.size() < header.size() + footerSize ||
               page.compare(0, header.size(), header) != 0) {
      return KRO_E_DECODE;
    }
    const size_t bodyEnd = page.size() - footerSize;
    const size_t entries = CountEntries(page, header.size(), bodyEnd);
    if (bodyEnd > header.size() && !write(std::string_view(page).substr(header.size(), bodyEnd - header.size()))) {
      return KRO_E_FAILED;
    }
    written += entries;
    if (progress) progress(written, total);
    // A short page ends the list; a full page goes on to the next window, which may come back with
    // no entries.
    if (entries < last - first + 1) break;
  }
  return write(kFooter) ? KRO_OK : KRO_E_FAILED;
}

}  // namespace krohost
