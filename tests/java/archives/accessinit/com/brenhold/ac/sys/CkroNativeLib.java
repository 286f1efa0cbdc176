package com.brenhold.ac.sys;

import java.util.ArrayList;
import java.util.List;

/** Test stand-in of the archive class that loads the runtime's native libraries. */
public final class CkroNativeLib {
    private static final List<String> requested = new ArrayList<String>();

    private CkroNativeLib() {
    }

    public static String mapLibraryName(String name) {
        return System.mapLibraryName(name);
    }

    /** Records the path, then loads it (throws UnsatisfiedLinkError when absent). */
    public static synchronized void load(String path) {
        requested.add(path);
        System.load(path);
    }

    /** The paths asked for so far, joined by line feeds. */
    public static synchronized String requestedPaths() {
        return String.join("\n", requested);
    }
}
