package com.brenhold.test;

/** What the tests read back from the VM. */
public final class LoaderProbe {
    private LoaderProbe() {
    }

    /** The loader class of a class, "boot" for the boot loader. */
    public static String loaderOf(Class<?> c) {
        ClassLoader loader = c.getClassLoader();
        return loader == null ? "boot" : loader.getClass().getName();
    }

    public static String property(String name) {
        return System.getProperty(name);
    }
}
