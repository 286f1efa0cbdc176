package com.brenhold.cls;

import java.io.IOException;

/** A class image stored encrypted; it is decrypted when it is defined. */
public class AESClassEntry extends ClassEntry {
    private final IMemoryResource encrypted;

    public AESClassEntry(String className, AESMemoryResource encrypted) {
        super(className, null);
        this.encrypted = encrypted;
    }

    @Override
    public byte[] getImage() throws IOException {
        return encrypted.getBytes();
    }
}
