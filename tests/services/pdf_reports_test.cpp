// The two reports as exact texts, and as XML an independent parser reads.
#include <gtest/gtest.h>

#include <clocale>

#include "services/reports/pdf_metadata_report.h"
#include "services/reports/validation_report.h"
#include "services/reports/xml_text.h"
#include "xml_check.h"

using namespace kroServices;

namespace {

TEST(ValidationReport, WithoutMessagesHasEmptySections) {
  // With no messages, both sections are still written, with their blank lines.
  const std::string xml = ValidationReportWriter().Finish();
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DocValidationResult>\n"
            "\n<AllValidatorMessages>\n\n</AllValidatorMessages>\n<ErrorCodes>\n</ErrorCodes>\n"
            "\n</DocValidationResult>\n");
  EXPECT_TRUE(kro_test::IsWellFormedXml(xml));
}

// Messages are numbered from 1 in the order added. ErrorCodes lists each distinct code once, in
// ascending numeric order (-5, 1, 3), with the text of its first message, so code 3 keeps QQ== and
// not Qw==.
TEST(ValidationReport, MessagesAndTheFirstTextOfEachCodeAscending) {
  ValidationReportWriter w;
  w.AddMessage({3, 1, 7, 2, "QQ=="});
  w.AddMessage({-5, 2, 0, -1, "Qg=="});
  w.AddMessage({3, 4, 8, 3, "Qw=="});
  w.AddMessage({1, 1, 1, 1, ""});
  const std::string xml = w.Finish();
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DocValidationResult>\n"
            "\n<AllValidatorMessages>\n"
            "\n<ValidatorMessage id=\"1\" ErrorCode=\"3\" Count=\"1\" ObjectNr=\"7\" PageNr=\"2\">\n"
            "<Message>QQ==</Message>\n</ValidatorMessage>\n"
            "\n<ValidatorMessage id=\"2\" ErrorCode=\"-5\" Count=\"2\" ObjectNr=\"0\" PageNr=\"-1\">\n"
            "<Message>Qg==</Message>\n</ValidatorMessage>\n"
            "\n<ValidatorMessage id=\"3\" ErrorCode=\"3\" Count=\"4\" ObjectNr=\"8\" PageNr=\"3\">\n"
            "<Message>Qw==</Message>\n</ValidatorMessage>\n"
            "\n<ValidatorMessage id=\"4\" ErrorCode=\"1\" Count=\"1\" ObjectNr=\"1\" PageNr=\"1\">\n"
            "<Message></Message>\n</ValidatorMessage>\n"
            "\n</AllValidatorMessages>\n<ErrorCodes>\n"
            "<ErrorCode errorValue=\"-5\">Qg==</ErrorCode>\n"
            "<ErrorCode errorValue=\"1\"></ErrorCode>\n"
            "<ErrorCode errorValue=\"3\">QQ==</ErrorCode>\n"
            "</ErrorCodes>\n\n</DocValidationResult>\n");
  EXPECT_TRUE(kro_test::IsWellFormedXml(xml));
}

// The file size is above the signed 32-bit range, so it must be written unsigned. The font name
// carries all five markup characters, and the modification date's year -1 must come out as given.
PdfMetadata FullDocument() {
  PdfMetadata m;
  m.images = {{1, 1, "AAEC"}, {2, 3, "/9j/"}};
  m.imageCount = 2;
  m.texts = {{1, 12.0f, "Helvetica", "A\nB\n"}, {3, 9.5f, "Fo<&\"'>nt", "x\n"}};
  m.fileSize = 4000000000u;
  m.encrypted = 1;
  m.pageCount = 3;
  m.versionMajor = 1;
  m.versionMinor = 7;
  m.title = "VGl0bGU=";
  m.keywords = "a2V5";
  m.creationDate = {2024, 2, 29, 23, 59, 58, -60};
  m.modificationDate = {-1, 0, 0, 0, 0, 0, 0};
  return m;
}

// Image and text elements use double-quoted attributes, while properties and dates use single
// quotes with their attributes in alphabetical order. Every image here is typed jpg. Page texts
// are written encoded, with A\nB\n as QQpCCg==, while image data, title and keywords pass through
// as given.
const char* const kFullReport =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pdfmetadata>\n<filepath></filepath>"
    "\n<extractimages count=\"2\">"
    "\n<extractimage id=\"1\" type=\"jpg\" page=\"1\">\nAAEC\n</extractimage>"
    "\n<extractimage id=\"2\" type=\"jpg\" page=\"3\">\n/9j/\n</extractimage>"
    "\n</extractimages>"
    "\n<extracttexts>"
    "\n<extracttext pagenr=\"1\" basicfontname=\"Helvetica\" fontsize=\"12\">\nQQpCCg==\n</extracttext>"
    "\n<extracttext pagenr=\"3\" basicfontname=\"Fo&lt;&amp;&quot;&apos;&gt;nt\" fontsize=\"9.5\">"
    "\neAo=\n</extracttext>"
    "\n</extracttexts>"
    "\n<pdfproperties filesize='4000000000' encrypted='1' pagecount='3' imagecount='2'"
    " versionmajor='1' versionminor='7'>\n</pdfproperties>"
    "\n<title>VGl0bGU=</title>\n<author></author>\n<creator></creator>\n<producer></producer>"
    "\n<pdfsubject></pdfsubject>\n<keywords>a2V5</keywords>"
    "\n<creationdate day='29' hour='23' minute='59' month='2' second='58' utcoffset='-60'"
    " year='2024'>\n</creationdate>"
    "\n<lastmodificationdate day='0' hour='0' minute='0' month='0' second='0' utcoffset='0'"
    " year='-1'>\n</lastmodificationdate>"
    "\n</pdfmetadata>\n";

TEST(PdfMetadataReport, ImagesTextsPropertiesAndDates) {
  const std::string xml = WritePdfMetadataReport(FullDocument());
  EXPECT_EQ(xml, kFullReport);
  EXPECT_TRUE(kro_test::IsWellFormedXml(xml));
}

TEST(PdfMetadataReport, EmptyDocument) {
  // An empty document still writes every section, with zero counts and empty elements.
  const std::string xml = WritePdfMetadataReport(PdfMetadata{});
  EXPECT_NE(xml.find("\n<extractimages count=\"0\">\n</extractimages>\n<extracttexts>\n"
                     "</extracttexts>\n<pdfproperties filesize='0'"),
            std::string::npos);
  EXPECT_NE(xml.find("\n<title></title>"), std::string::npos);
  EXPECT_TRUE(kro_test::IsWellFormedXml(xml));
}

// A user's locale with a decimal comma and digit grouping must not reach
// the numbers of the report.
TEST(PdfMetadataReport, NumbersIgnoreTheGlobalLocale) {
  // locale::global returns the locale it replaced, which is kept to restore later; the classic
  // locale is set first, so a failed switch leaves a known state.
  const std::locale before = std::locale::global(std::locale::classic());
  bool changed = false;
  // Uses the first decimal-comma locale the system has; if none exists, the test still runs under
  // the classic locale.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
    try {
      std::locale::global(std::locale(name));
      changed = true;
      break;
    } catch (const std::runtime_error&) {
    }
  }
  const std::string xml = WritePdfMetadataReport(FullDocument());
  // Restored before the checks, so the global locale is back to normal whatever they find.
  std::locale::global(before);
  EXPECT_EQ(xml, kFullReport) << (changed ? "with a decimal-comma locale" : "classic only");
  EXPECT_EQ(FormatFontSize(9.5f), "9.5");
  // Six significant digits in the shortest form, matching %g: 1234567 becomes 1.23457e+06.
  EXPECT_EQ(FormatFontSize(1234567.0f), "1.23457e+06");
}

// Well-formed UTF-8 is kept, and the five markup characters are escaped. Any other byte is read as
// a Latin-1 character and re-encoded, while control characters, including 0x7F and 0x80 to 0x9F,
// become '?'. So "\xE2\x82" gives the two-byte form of 0xE2 followed by '?', and the noncharacter
// at the end of the three-byte range becomes a single '?'.
TEST(XmlText, AttributeTextFromADocument) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "Times-Roman", "Times-Roman"},
      {"markup", "a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"utf8 kept", "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"latin1 byte", "Caf\xE9", "Caf\xC3\xA9"},
      {"control", std::string("a\x01\x1F\x7F" "b", 5), "a???b"},
      {"lone continuation", "\x80x", "?x"},
      {"truncated sequence", "\xE2\x82", "\xC3\xA2?"},
      {"surrogate form", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0?"},
      {"noncharacter", "\xEF\xBF\xBF", "?"},
      {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeAttributeText(c.in), c.out) << c.name;
}

}  // namespace
