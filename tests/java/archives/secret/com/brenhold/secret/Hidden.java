package com.brenhold.secret;

/** A class the test archive holds only encrypted. */
public class Hidden {
    public static String greeting() {
        return "decrypted";
    }
}
