package com.brenhold.cls;

import java.io.IOException;

/** A class loader over archives that are added to it one by one. */
public abstract class SecureClassLoader extends ClassLoader {
    protected SecureClassLoader(ClassLoader parent) {
        super(parent);
    }

    /** Adds the archive at that path; throws when it cannot be read. */
    public abstract void addJARFile(String path) throws IOException;
}
