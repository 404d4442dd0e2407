// The id and the time of its last change that every note and study carries.
export const now = () => new Date().toISOString();
export const newId = () => crypto.randomUUID();
