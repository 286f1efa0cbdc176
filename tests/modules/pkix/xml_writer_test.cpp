/*
 * Checks the text XmlWriter sends to an output stream: one element per line, and how raw and
 * display values are escaped. Each case hands a function to Write, which runs it on a writer over
 * a fresh string stream and returns everything written.
 */
#include "modules/pkix/xml/xml_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Takes a plain function pointer, so only lambdas without captures can be passed; the writer's
// whole output is compared as one string.
std::string Write(void (*body)(x509::XmlWriter&)) {
  std::ostringstream out;
  x509::XmlWriter xml(out);
  body(xml);
  return out.str();
}

TEST(XmlWriterTest, ElementsOnePerLine) {
  EXPECT_EQ(Write([](x509::XmlWriter& xml) {
              xml.Open("CRL");
              xml.Empty("Version", "val", "2");
              xml.Item("Lng", "2048");
              xml.Empty("Validity", "notBefore", "a", "notAfter", "b");
              xml.Close("CRL");
            }),
            "<CRL>\n<Version val=\"2\"/>\n<Item key=\"Lng\" val=\"2048\"/>\n"
            "<Validity notBefore=\"a\" notAfter=\"b\"/>\n</CRL>\n");
}

// Raw values are escaped once; display texts keep their references and are
// not escaped a second time.
TEST(XmlWriterTest, ValuesAreEscaped) {
  struct Case {
    const char* name;
    void (*body)(x509::XmlWriter&);
    const char* want;
  };
  // Quotes, angle brackets and ampersands in raw values become entity references; in the second
  // case the zero byte becomes three bytes and the line feed becomes &#10;. That expected literal
  // is split after \xBD so that b is not read as one more hex digit.
  const Case cases[] = {
      {"raw markup", [](x509::XmlWriter& x) { x.Empty("OID", "val", "a\"/><b x=\"&<"); },
       "<OID val=\"a&quot;/&gt;&lt;b x=&quot;&amp;&lt;\"/>\n"},
      {"raw zero and line feed",
       [](x509::XmlWriter& x) { x.Item("Attr", std::string("a\0b\n", 4)); },
       "<Item key=\"Attr\" val=\"a\xEF\xBF\xBD" "b&#10;\"/>\n"},
      {"display keeps references",
       [](x509::XmlWriter& x) { x.EmptyDisplay("Name", "val", "a&amp;b&lt;"); },
       "<Name val=\"a&amp;b&lt;\"/>\n"},
      {"display escapes a bare ampersand",
       [](x509::XmlWriter& x) { x.ItemDisplay("Notice", "a & b"); },
       "<Item key=\"Notice\" val=\"a &amp; b\"/>\n"},
      {"text element",
       [](x509::XmlWriter& x) { x.TextElement("OID", "val", "2.5.4.3", "x&amp;<y"); },
       "<OID val=\"2.5.4.3\">x&amp;&lt;y</OID>\n"},
      {"text block", [](x509::XmlWriter& x) { x.TextBlock("Reasons", "01<"); },
       "<Reasons>\n01&lt;</Reasons>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Write(c.body), c.want) << c.name;
}

}  // namespace
