/** The signed-in user's profile, the `data` of GET /me. Other views read more members. */
export interface Profile {
  id: string;
  fullName?: string | null;
  phone?: string | null;
  activeRole?: { role: string; [member: string]: unknown } | null;
  pinChangeRequired?: boolean;
  importedFrom?: string | null;
  [member: string]: unknown;
}

/** One of the user's roles, from GET /me/roles. */
export interface RoleRecord {
  userRoleId: string;
  role: string;
  roleName: string;
  orgName?: string | null;
  isActive: boolean;
  activated: boolean;
}

/** The answer of POST /auth/login. */
export interface LoginAnswer {
  status: string;
  tokens?: { accessToken: string; refreshToken: string };
  otherDevices?: number;
  [member: string]: unknown;
}

export interface Credentials {
  phone: string;
  pin: string;
}
