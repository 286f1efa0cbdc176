package com.brenhold.cls;

/**
 * Keeps the resources of the archives a loader reads. The host may be told of
 * each archive through {@link #registerResource}.
 */
public abstract class IMemoryResourceManager {
    public IMemoryResourceManager() {
    }

    /** Tells the host of a resource; the host may ignore it. */
    public native void registerResource(String name, String archive, String kind, String size,
            String checksum, String version, String vendor, String title, String created,
            String reserved);

    public abstract void addResource(IMemoryResource resource);

    /** The resource of that name ("a/b/c.txt"), or null. */
    public abstract IMemoryResource getResource(String name);

    public abstract java.util.Collection<String> getResourceNames();
}
