package com.pdftools.pdfviewer;

/** Test stand-in of the vendor's viewer class: only its initialize is looked up. */
public class PdfDocument {
    public static void initialize(String licence) {
        throw new IllegalStateException("never called: " + licence);
    }
}
