package com.brenhold.cls;

import java.io.ByteArrayInputStream;
import java.io.File;
import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.InputStream;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLConnection;
import java.net.URLStreamHandler;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Comparator;
import java.util.Enumeration;
import java.util.List;

/**
 * Loads classes and resources from archives read into memory. Classes are
 * looked up in the parent first; resources of the archives are reached
 * through "memres:" URLs.
 */
public class SecureCustomClassLoader extends SecureClassLoader {
    public static final String PROTOCOL = "memres";

    private final MemoryResourceManager resources;
    private final List<ModuleInfo> modules = new ArrayList<ModuleInfo>();
    private URLStreamHandler handler;

    public SecureCustomClassLoader(ClassLoader parent) {
        super(parent);
        resources = createManager();
    }

    /** The resource manager of this loader; subclasses may keep encoded entries. */
    protected MemoryResourceManager createManager() {
        return new MemoryResourceManager();
    }

    protected MemoryResourceManager getManager() {
        return resources;
    }

    @Override
    public void addJARFile(String path) throws IOException {
        if (path == null || path.isEmpty()) {
            throw new FileNotFoundException("no archive path");
        }
        File file = new File(path);
        if (!file.isFile()) {
            throw new FileNotFoundException(path);
        }
        ModuleInfo info = resources.addArchive(file);
        synchronized (modules) {
            modules.add(info);
        }
        LogNative.log("archive added: " + info);
    }

    public List<ModuleInfo> getModules() {
        synchronized (modules) {
            return new ArrayList<ModuleInfo>(modules);
        }
    }

    /** The class image of that binary name, or null. */
    protected ClassEntry findClassEntry(String name) {
        IMemoryResource resource = resources.getResource(name.replace('.', '/') + ".class");
        if (resource == null) {
            return null;
        }
        return new ClassEntry(name, null) {
            @Override
            public byte[] getImage() throws IOException {
                return resource.getBytes();
            }
        };
    }

    @Override
    protected Class<?> findClass(String name) throws ClassNotFoundException {
        ClassEntry entry = findClassEntry(name);
        if (entry == null) {
            throw new ClassNotFoundException(name);
        }
        byte[] image;
        try {
            image = entry.getImage();
        } catch (IOException e) {
            throw new ClassNotFoundException(name, e);
        }
        return defineClass(name, image, 0, image.length);
    }

    @Override
    protected URL findResource(String name) {
        if (resources.getResource(name) == null) {
            return null;
        }
        try {
            return new URL(PROTOCOL, "", -1, "/" + name, handler());
        } catch (MalformedURLException e) {
            return null;
        }
    }

    /** The names of the class entries of every archive, sorted. */
    public List<String> listClassNames() {
        List<String> names = new ArrayList<String>();
        for (String name : resources.getResourceNames()) {
            String className = ClassEntry.classNameOf(name);
            if (className != null) {
                names.add(className);
            }
        }
        Collections.sort(names, new Comparator<String>() {
            @Override
            public int compare(String a, String b) {
                return a.compareTo(b);
            }
        });
        return names;
    }

    private synchronized URLStreamHandler handler() {
        if (handler == null) {
            handler = new URLStreamHandler() {
                @Override
                protected URLConnection openConnection(URL url) throws IOException {
                    String path = url.getPath();
                    final IMemoryResource resource =
                            resources.getResource(path.startsWith("/") ? path.substring(1) : path);
                    if (resource == null) {
                        throw new FileNotFoundException(url.toString());
                    }
                    return new URLConnection(url) {
                        @Override
                        public void connect() {
                            connected = true;
                        }

                        @Override
                        public int getContentLength() {
                            return resource.getSize();
                        }

                        @Override
                        public InputStream getInputStream() throws IOException {
                            connect();
                            return new ByteArrayInputStream(resource.getBytes());
                        }
                    };
                }
            };
        }
        return handler;
    }

    /** Every resource of that name: at most one, since the first archive wins. */
    @Override
    protected Enumeration<URL> findResources(String name) {
        final URL url = findResource(name);
        return Collections.enumeration(url == null ? Collections.<URL>emptyList()
                : Collections.singletonList(url));
    }
}
