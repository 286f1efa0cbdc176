package com.brenhold.cls;

import java.io.IOException;
import java.net.URL;
import java.net.URLConnection;
import java.net.URLStreamHandler;

/** Opens "aesmem:" URLs over one resource manager. */
public class AESStreamHandler extends URLStreamHandler {
    public static final String PROTOCOL = "aesmem";

    private final AESMemoryResourceManager manager;

    public AESStreamHandler(AESMemoryResourceManager manager) {
        this.manager = manager;
    }

    @Override
    protected URLConnection openConnection(URL url) throws IOException {
        return new AESStreamConnection(url, manager);
    }
}
