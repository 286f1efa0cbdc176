package com.brenhold.cls;

/** One class image taken from an archive: its binary name and its bytes. */
public class ClassEntry {
    private final String className;
    private final byte[] image;

    public ClassEntry(String className, byte[] image) {
        this.className = className;
        this.image = image;
    }

    public String getClassName() {
        return className;
    }

    /** The bytes to define; subclasses may have to decode them first. */
    public byte[] getImage() throws java.io.IOException {
        return image;
    }

    /** A resource name such as "a/b/C.class" to the binary name "a.b.C", or null. */
    public static String classNameOf(String resourceName) {
        if (!resourceName.endsWith(".class") || resourceName.startsWith("META-INF/")) {
            return null;
        }
        return resourceName.substring(0, resourceName.length() - 6).replace('/', '.');
    }
}
