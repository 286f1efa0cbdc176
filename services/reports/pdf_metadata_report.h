// The pdfmetadata report of a document's content: its images, the text of
// its pages, its properties, information texts and dates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kroServices {

struct ExtractedImage {
  uint32_t id = 0;
  uint32_t page = 0;
  std::string data;  // Base64 text of the stored image
};

struct ExtractedPageText {
  int32_t page = 0;
  float fontSize = 0;
  std::string fontName;  // as the document names it
  std::string text;      // UTF-8, each piece followed by a line feed
};

struct ReportDate {
  int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, utcOffset = 0;
};

struct PdfMetadata {
  std::vector<ExtractedImage> images;
  std::vector<ExtractedPageText> texts;
  uint32_t fileSize = 0;
  int32_t encrypted = 0;
  int32_t pageCount = 0;
  uint32_t imageCount = 0;
  int32_t versionMajor = 0;
  int32_t versionMinor = 0;
  // Base64 texts of the information entries.
  std::string title, author, creator, producer, subject, keywords;
  ReportDate creationDate;
  ReportDate modificationDate;
};

std::string WritePdfMetadataReport(const PdfMetadata& m);

// A font size as the report writes it: six significant digits, no trailing
// zeros, a point before any fraction.
std::string FormatFontSize(float size);

}  // namespace kroServices
