package com.brenhold.cls;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;

/** A resource whose bytes are held as read from the archive. */
public class MemoryResource implements IMemoryResource {
    private final String name;
    private final byte[] data;

    public MemoryResource(String name, byte[] data) {
        if (name == null || data == null) {
            throw new IllegalArgumentException("resource without name or data");
        }
        this.name = name;
        this.data = data;
    }

    @Override
    public String getName() {
        return name;
    }

    @Override
    public int getSize() {
        return data.length;
    }

    /** The stored bytes themselves, for subclasses that decode them. */
    protected byte[] storedBytes() {
        return data;
    }

    @Override
    public byte[] getBytes() throws IOException {
        return data.clone();
    }

    public InputStream openStream() throws IOException {
        return new ByteArrayInputStream(getBytes());
    }

    /** Reads a whole stream; refuses more than limit bytes. */
    public static byte[] readAll(InputStream in, long limit) throws IOException {
        java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream();
        byte[] buffer = new byte[8192];
        long total = 0;
        int n;
        while ((n = in.read(buffer)) > 0) {
            total += n;
            if (total > limit) {
                throw new IOException("resource larger than " + limit + " bytes");
            }
            out.write(buffer, 0, n);
        }
        return out.toByteArray();
    }

    @Override
    public String toString() {
        return name + " (" + data.length + " bytes)";
    }
}
