package com.brenhold.cls;

import java.net.URLStreamHandler;
import java.net.URLStreamHandlerFactory;

/** Hands out the handler of the "aesmem" protocol, and nothing else. */
public class AESStreamFactory implements URLStreamHandlerFactory {
    private final AESMemoryResourceManager manager;

    public AESStreamFactory(AESMemoryResourceManager manager) {
        this.manager = manager;
    }

    @Override
    public URLStreamHandler createURLStreamHandler(String protocol) {
        return AESStreamHandler.PROTOCOL.equals(protocol) ? new AESStreamHandler(manager) : null;
    }
}
