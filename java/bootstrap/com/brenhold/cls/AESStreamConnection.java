package com.brenhold.cls;

import java.io.ByteArrayInputStream;
import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.InputStream;
import java.net.URL;
import java.net.URLConnection;

/** A connection to an encrypted in-memory resource; reading it decrypts it. */
public class AESStreamConnection extends URLConnection {
    private final AESMemoryResourceManager manager;
    private IMemoryResource resource;

    public AESStreamConnection(URL url, AESMemoryResourceManager manager) {
        super(url);
        this.manager = manager;
    }

    @Override
    public void connect() throws IOException {
        if (connected) {
            return;
        }
        String path = url.getPath();
        resource = manager.getResource(path.startsWith("/") ? path.substring(1) : path);
        if (resource == null) {
            throw new FileNotFoundException(url.toString());
        }
        connected = true;
    }

    @Override
    public InputStream getInputStream() throws IOException {
        connect();
        return new ByteArrayInputStream(resource.getBytes());
    }
}
