package com.brenhold.cls;

/** Test stand-in of the application's proxy around its class loader. */
public class ClassLoaderProxy {
    private static ClassLoaderProxy last;
    private final SecureClassLoader loader;

    public ClassLoaderProxy(SecureClassLoader loader) {
        this.loader = loader;
        synchronized (ClassLoaderProxy.class) {
            last = this;
        }
    }

    public SecureClassLoader getLoader() {
        return loader;
    }

    public static synchronized ClassLoaderProxy lastCreated() {
        return last;
    }
}
