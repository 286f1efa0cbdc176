package com.brenhold.cls;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/** One archive added to a loader: its path and the names of its entries. */
public class ModuleInfo {
    private final String path;
    private final List<String> entryNames = new ArrayList<String>();
    private int classCount;

    public ModuleInfo(String path) {
        this.path = path;
    }

    public String getPath() {
        return path;
    }

    void addEntry(String name) {
        entryNames.add(name);
        if (ClassEntry.classNameOf(name) != null) {
            classCount++;
        }
    }

    public List<String> getEntryNames() {
        return Collections.unmodifiableList(entryNames);
    }

    public int getClassCount() {
        return classCount;
    }

    @Override
    public String toString() {
        return path + " (" + entryNames.size() + " entries, " + classCount + " classes)";
    }
}
