package com.brenhold.system;

/** Records what the native side asks of it; the test scripts its answers. */
public class NativeLibrary {
    private static final StringBuilder calls = new StringBuilder();
    /** mapLibraryName answers null for this base name. */
    public static String noNameFor = "";
    /** load throws for a path that ends with this text. */
    public static String refuse = "";

    public static synchronized String mapLibraryName(String baseName) {
        calls.append("map ").append(baseName).append('\n');
        if (baseName.equals(noNameFor)) {
            return null;
        }
        return "lib" + baseName + ".so";
    }

    public static synchronized void load(String path) {
        calls.append("load ").append(path).append('\n');
        if (!refuse.isEmpty() && path.endsWith(refuse)) {
            throw new UnsatisfiedLinkError("refused: " + path);
        }
    }

    public static synchronized String takeCalls() {
        String out = calls.toString();
        calls.setLength(0);
        return out;
    }
}
