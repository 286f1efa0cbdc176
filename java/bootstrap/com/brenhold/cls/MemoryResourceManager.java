package com.brenhold.cls;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.util.Collection;
import java.util.Collections;
import java.util.Enumeration;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

/** Resources of plain archives, by entry name; the first archive holding a name wins. */
public class MemoryResourceManager extends IMemoryResourceManager {
    /** Largest entry read into memory. */
    public static final long MAX_ENTRY_SIZE = 64L * 1024 * 1024;

    private final Map<String, IMemoryResource> resources = new LinkedHashMap<String, IMemoryResource>();

    public MemoryResourceManager() {
    }

    @Override
    public synchronized void addResource(IMemoryResource resource) {
        if (!resources.containsKey(resource.getName())) {
            resources.put(resource.getName(), resource);
        }
    }

    @Override
    public synchronized IMemoryResource getResource(String name) {
        return resources.get(name);
    }

    @Override
    public synchronized Collection<String> getResourceNames() {
        return Collections.unmodifiableCollection(resources.keySet());
    }

    /** A resource for one entry; subclasses decide how encoded entries are kept. */
    protected IMemoryResource createResource(String name, byte[] data) {
        return new MemoryResource(name, data);
    }

    /** Reads every file entry of the archive into memory. */
    public ModuleInfo addArchive(File file) throws IOException {
        ModuleInfo info = new ModuleInfo(file.getPath());
        ZipFile zip = new ZipFile(file);
        try {
            Enumeration<? extends ZipEntry> entries = zip.entries();
            while (entries.hasMoreElements()) {
                ZipEntry entry = entries.nextElement();
                if (entry.isDirectory()) {
                    continue;
                }
                InputStream in = zip.getInputStream(entry);
                try {
                    IMemoryResource resource = createResource(entry.getName(),
                            MemoryResource.readAll(in, MAX_ENTRY_SIZE));
                    addResource(resource);
                    info.addEntry(resource.getName());
                } finally {
                    in.close();
                }
            }
        } finally {
            zip.close();
        }
        try {
            registerResource(file.getName(), file.getPath(), "archive",
                    Integer.toString(info.getEntryNames().size()), "", "", "", "", "", "");
        } catch (UnsatisfiedLinkError e) {
            // No host natives: nobody to tell.
        }
        return info;
    }
}
