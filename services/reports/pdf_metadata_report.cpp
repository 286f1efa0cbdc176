/*
 * Builds the pdfmetadata XML report as one string from a filled PdfMetadata. Images, page texts,
 * properties, the six information entries and the two dates are appended in a fixed order. Only
 * page text is Base64-encoded here and only font names are escaped; every other value goes in as
 * given, since AppendAttribute does not escape.
 */
#include "services/reports/pdf_metadata_report.h"

#include <locale>
#include <sstream>

#include "services/reports/xml_text.h"
#include "services/text/base64_crlf.h"

namespace kroServices {
namespace {

// Each date is an empty element with seven single-quoted attributes in alphabetical order. For
// example, month 3 gives month='3', with no leading zero.
void AppendDate(std::string& out, const char* element, const ReportDate& d) {
  out += "\n<";
  out += element;
  AppendAttribute(out, "day", std::to_string(d.day), '\'');
  AppendAttribute(out, "hour", std::to_string(d.hour), '\'');
  AppendAttribute(out, "minute", std::to_string(d.minute), '\'');
  AppendAttribute(out, "month", std::to_string(d.month), '\'');
  AppendAttribute(out, "second", std::to_string(d.second), '\'');
  AppendAttribute(out, "utcoffset", std::to_string(d.utcOffset), '\'');
  AppendAttribute(out, "year", std::to_string(d.year), '\'');
  out += ">\n</";
  out += element;
  out += ">";
}

// The text goes between the tags as it is; Base64 contains no character that XML would need
// escaped.
void AppendInfo(std::string& out, const char* element, const std::string& base64) {
  out += "\n<";
  out += element;
  out += ">";
  out += base64;
  out += "</";
  out += element;
  out += ">";
}

}  // namespace

std::string FormatFontSize(float size) {
  std::ostringstream s;
  // The classic locale keeps a point as the decimal separator whatever the global locale. The
  // stream's default of six significant digits prints 10.5f as 10.5 and 12.0f as 12.
  s.imbue(std::locale::classic());
  s << size;
  return s.str();
}

std::string WritePdfMetadataReport(const PdfMetadata& m) {
  std::string out = kXmlDeclaration;
  out += "\n<pdfmetadata>\n";
  // The file path element is always written empty.
  out += "<filepath></filepath>";
  out += "\n<extractimages";
  // count is m.imageCount, not the number of entries in images, so the two may differ.
  AppendAttribute(out, "count", std::to_string(m.imageCount), '"');
  out += ">";
  for (const ExtractedImage& image : m.images) {
    out += "\n<extractimage";
    AppendAttribute(out, "id", std::to_string(image.id), '"');
    // Every image is labelled jpg whatever its data holds.
    AppendAttribute(out, "type", "jpg", '"');
    AppendAttribute(out, "page", std::to_string(image.page), '"');
    out += ">\n";
    out += image.data;
    out += "\n</extractimage>";
  }
  out += "\n</extractimages>";
  out += "\n<extracttexts>";
  for (const ExtractedPageText& text : m.texts) {
    out += "\n<extracttext";
    AppendAttribute(out, "pagenr", std::to_string(text.page), '"');
    AppendAttribute(out, "basicfontname", EscapeAttributeText(text.fontName), '"');
    AppendAttribute(out, "fontsize", FormatFontSize(text.fontSize), '"');
    out += ">\n";
    // Declared inside the loop because Base64EncodeStringCrlf leaves an empty text's output
    // untouched. A fresh string makes an empty page add nothing.
    std::string base64;
    Base64EncodeStringCrlf(text.text, base64);
    out += base64;
    out += "\n</extracttext>";
  }
  out += "\n</extracttexts>";
  out += "\n<pdfproperties";
  // The properties use single quotes, the image and text elements double quotes.
  AppendAttribute(out, "filesize", std::to_string(m.fileSize), '\'');
  AppendAttribute(out, "encrypted", std::to_string(m.encrypted), '\'');
  AppendAttribute(out, "pagecount", std::to_string(m.pageCount), '\'');
  AppendAttribute(out, "imagecount", std::to_string(m.imageCount), '\'');
  AppendAttribute(out, "versionmajor", std::to_string(m.versionMajor), '\'');
  AppendAttribute(out, "versionminor", std::to_string(m.versionMinor), '\'');
  out += ">\n</pdfproperties>";
  AppendInfo(out, "title", m.title);
  AppendInfo(out, "author", m.author);
  AppendInfo(out, "creator", m.creator);
  AppendInfo(out, "producer", m.producer);
  AppendInfo(out, "pdfsubject", m.subject);
  AppendInfo(out, "keywords", m.keywords);
  AppendDate(out, "creationdate", m.creationDate);
  AppendDate(out, "lastmodificationdate", m.modificationDate);
  out += "\n</pdfmetadata>\n";
  return out;
}

}  // namespace kroServices
