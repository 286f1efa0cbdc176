package com.brenhold.test;

import java.io.File;
import java.net.MalformedURLException;
import java.net.URLClassLoader;
import java.net.URL;

/** The host's application loader for the tests: classes from the added folders only. */
public class TestLoader extends URLClassLoader {
    public TestLoader() {
        super(new URL[0], null);
    }

    public void addJARFile(String path) throws MalformedURLException {
        addURL(new File(path).toURI().toURL());
    }

    @Override
    public Class<?> loadClass(String name) throws ClassNotFoundException {
        return super.loadClass(name.replace('/', '.'));
    }
}
