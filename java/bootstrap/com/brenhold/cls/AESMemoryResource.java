package com.brenhold.cls;

import java.io.IOException;

/**
 * A resource stored encrypted: the 16-byte IV followed by the AES-CBC cipher
 * text with PKCS#5 padding. Its bytes are decrypted on every read with the
 * key of its manager, so the plain text is never kept.
 */
public class AESMemoryResource extends MemoryResource {
    private final AESMemoryResourceManager manager;

    public AESMemoryResource(String name, byte[] encrypted, AESMemoryResourceManager manager) {
        super(name, encrypted);
        this.manager = manager;
    }

    @Override
    public byte[] getBytes() throws IOException {
        return manager.decrypt(storedBytes());
    }
}
