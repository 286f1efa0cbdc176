package com.brenhold.cls;

/** Log output of the class loader, handed to the native host when it takes it. */
public class LogNative {
    public LogNative() {
    }

    public static native boolean logNativeAvailable();

    public static native void logNative(String text);

    /** Writes a line when the host has a log; never fails. */
    public static void log(String text) {
        try {
            if (logNativeAvailable()) {
                logNative(text);
            }
        } catch (UnsatisfiedLinkError e) {
            // No host natives registered: nothing to log to.
        }
    }
}
