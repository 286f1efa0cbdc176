package com.pdftools.seca;

/** Test stand-in of the vendor's signing class: only its initialize is looked up. */
public class Secure {
    public static void initialize(String licence) {
        throw new IllegalStateException("never called: " + licence);
    }
}
