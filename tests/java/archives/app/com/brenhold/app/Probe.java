package com.brenhold.app;

/** A class only the application's archive holds. */
public class Probe {
    public static String where() {
        ClassLoader loader = Probe.class.getClassLoader();
        return loader == null ? "boot" : loader.getClass().getName();
    }
}
