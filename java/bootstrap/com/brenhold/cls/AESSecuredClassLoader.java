package com.brenhold.cls;

import java.io.FilterInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.MalformedURLException;
import java.net.URL;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.Enumeration;
import java.util.Iterator;
import java.util.List;

/**
 * The application's class loader: archives whose entries may be encrypted
 * (see {@link AESMemoryResourceManager}); class names are taken with "." or
 * "/" separators.
 */
public class AESSecuredClassLoader extends SecureCustomClassLoader {
    public AESSecuredClassLoader() {
        super(ClassLoader.getSystemClassLoader());
    }

    @Override
    protected MemoryResourceManager createManager() {
        return new AESMemoryResourceManager();
    }

    private AESMemoryResourceManager aesManager() {
        return (AESMemoryResourceManager) getManager();
    }

    /** Sets the key of the encrypted entries. */
    public void setKey(byte[] key) {
        aesManager().setKey(key);
    }

    @Override
    public Class<?> loadClass(String name) throws ClassNotFoundException {
        if (name == null || name.isEmpty()) {
            throw new ClassNotFoundException("no class name");
        }
        return super.loadClass(name.replace('/', '.'));
    }

    @Override
    protected ClassEntry findClassEntry(String name) {
        IMemoryResource resource = getManager().getResource(name.replace('.', '/') + ".class");
        if (resource instanceof AESMemoryResource) {
            return new AESClassEntry(name, (AESMemoryResource) resource);
        }
        return super.findClassEntry(name);
    }

    @Override
    protected URL findResource(String name) {
        if (!(getManager().getResource(name) instanceof AESMemoryResource)) {
            return super.findResource(name);
        }
        try {
            return new URL(AESStreamHandler.PROTOCOL, "", -1, "/" + name,
                    new AESStreamHandler(aesManager()));
        } catch (MalformedURLException e) {
            return null;
        }
    }

    /** The decrypted resource as a stream whose buffer is wiped on close. */
    @Override
    public InputStream getResourceAsStream(String name) {
        IMemoryResource resource = getManager().getResource(name);
        if (!(resource instanceof AESMemoryResource)) {
            return super.getResourceAsStream(name);
        }
        final byte[] plain;
        try {
            plain = resource.getBytes();
        } catch (IOException e) {
            return null;
        }
        return new FilterInputStream(new java.io.ByteArrayInputStream(plain)) {
            @Override
            public void close() throws IOException {
                super.close();
                Arrays.fill(plain, (byte) 0);
            }
        };
    }

    /** The names of the encrypted entries, as they are looked up. */
    public Enumeration<String> encryptedResourceNames() {
        List<String> names = new ArrayList<String>();
        for (String name : getManager().getResourceNames()) {
            if (getManager().getResource(name) instanceof AESMemoryResource) {
                names.add(name);
            }
        }
        final Iterator<String> it = Collections.unmodifiableList(names).iterator();
        return new Enumeration<String>() {
            @Override
            public boolean hasMoreElements() {
                return it.hasNext();
            }

            @Override
            public String nextElement() {
                return it.next();
            }
        };
    }
}
