package com.brenhold.cls;

import java.io.IOException;

/** A resource held in memory: an archive entry by its name. */
public interface IMemoryResource {
    String getName();

    int getSize();

    /** A copy of the resource's bytes, decoded where the resource is stored encoded. */
    byte[] getBytes() throws IOException;
}
