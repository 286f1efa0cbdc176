package com.brenhold.test;

import java.io.IOException;

/**
 * A loader whose answers the tests choose by name: "null/..." gives null,
 * "throw/..." throws; an archive path containing "reject" is refused.
 */
public class ScriptedLoader extends com.brenhold.cls.SecureClassLoader {
    public ScriptedLoader() {
        super(ScriptedLoader.class.getClassLoader());
    }

    @Override
    public void addJARFile(String path) throws IOException {
        if (path.contains("reject")) {
            throw new IOException("archive refused: " + path);
        }
    }

    @Override
    public Class<?> loadClass(String name) throws ClassNotFoundException {
        if (name.startsWith("null/")) {
            return null;
        }
        if (name.startsWith("throw/")) {
            throw new ClassNotFoundException(name);
        }
        return super.loadClass(name.replace('/', '.'));
    }
}
