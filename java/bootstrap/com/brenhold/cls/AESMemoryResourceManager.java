package com.brenhold.cls;

import java.io.IOException;
import java.security.GeneralSecurityException;
import java.util.Arrays;
import javax.crypto.Cipher;
import javax.crypto.spec.IvParameterSpec;
import javax.crypto.spec.SecretKeySpec;

/**
 * Resources of archives whose entries may be encrypted: an entry named
 * "NAME.aes" is kept encrypted under "NAME". The key is handed over at run
 * time by the application; none is built in, and without one encrypted
 * entries cannot be read.
 */
public class AESMemoryResourceManager extends MemoryResourceManager {
    public static final String SUFFIX = ".aes";
    private static final int IV_LENGTH = 16;

    private SecretKeySpec key;

    public AESMemoryResourceManager() {
    }

    /** Sets the AES key (16, 24 or 32 bytes); the caller may wipe its array afterwards. */
    public synchronized void setKey(byte[] keyBytes) {
        if (keyBytes == null
                || (keyBytes.length != 16 && keyBytes.length != 24 && keyBytes.length != 32)) {
            throw new IllegalArgumentException("AES key of 16, 24 or 32 bytes expected");
        }
        key = new SecretKeySpec(keyBytes, "AES");
    }

    public synchronized boolean hasKey() {
        return key != null;
    }

    @Override
    protected IMemoryResource createResource(String name, byte[] data) {
        if (name.endsWith(SUFFIX) && name.length() > SUFFIX.length()) {
            return new AESMemoryResource(name.substring(0, name.length() - SUFFIX.length()), data, this);
        }
        return super.createResource(name, data);
    }

    /** IV followed by cipher text to plain text. */
    public byte[] decrypt(byte[] stored) throws IOException {
        SecretKeySpec current;
        synchronized (this) {
            current = key;
        }
        if (current == null) {
            throw new IOException("encrypted resource and no key");
        }
        if (stored.length < 2 * IV_LENGTH || stored.length % IV_LENGTH != 0) {
            throw new IOException("encrypted resource of a bad length");
        }
        try {
            Cipher cipher = Cipher.getInstance("AES/CBC/PKCS5Padding");
            cipher.init(Cipher.DECRYPT_MODE, current,
                    new IvParameterSpec(Arrays.copyOfRange(stored, 0, IV_LENGTH)));
            return cipher.doFinal(stored, IV_LENGTH, stored.length - IV_LENGTH);
        } catch (GeneralSecurityException e) {
            throw new IOException("encrypted resource cannot be decrypted", e);
        }
    }
}
