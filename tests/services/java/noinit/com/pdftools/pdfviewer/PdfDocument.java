package com.pdftools.pdfviewer;

/** A viewer class without the static initialize method. */
public class PdfDocument {
    public void initialize(String licence) {
        throw new IllegalStateException("an instance method: " + licence);
    }
}
